// The C interface over the streaming converter: an opaque handle, a sink of
// the caller's, errors as return values and errno. Nothing here throws out
// to the caller, and nothing writes to a stream.
#include "api/tranko.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "api/problems.h"
#include "codepages/pages.h"
#include "convert/buffers.h"
#include "convert/converter.h"
#include "guess/page_guess.h"

// Wraps the streaming converter as a C handle that can be fed and finished once. Opening checks
// the arguments, allocates, reserves the converter's memory and starts it with the chosen options.
// Feeding and finishing then pass the caller's sink and context through to it and turn its
// progress into return codes. The state beside the converter enforces the order of calls: a stop,
// a failed guess, running out of memory or a finish sets it to Done, after which feeding and
// finishing are refused with EINVAL, while the getters do not look at it. The guess and the page
// name functions need no handle.
struct tranko_converter {
  tranko::Converter converter;
  enum class State { Open, Done } state = State::Open;
};

namespace {

constexpr unsigned kLineEndFlags = TRANKO_EOL_LF | TRANKO_EOL_CRLF | TRANKO_EOL_CR;
// The accepted bits add up to 511, so openConverter refuses a flag of 512 or above. A new option
// has to be added here too.
constexpr unsigned kAllFlags = TRANKO_UPPER | TRANKO_LOWER | TRANKO_ASCII | TRANKO_NO_PREAMBLE |
                               TRANKO_BOM | TRANKO_TRANSLIT | kLineEndFlags;

// Combined line end flags would also land in the default and read as Kept; openConverter refuses
// them before it calls this.
tranko::LineEnd lineEndOf(unsigned flags) {
  switch (flags & kLineEndFlags) {
    case TRANKO_EOL_LF:
      return tranko::LineEnd::Lf;
    case TRANKO_EOL_CRLF:
      return tranko::LineEnd::CrLf;
    case TRANKO_EOL_CR:
      return tranko::LineEnd::Cr;
    default:
      return tranko::LineEnd::Kept;
  }
}

// A fill text as --fill takes it.
bool isFillText(std::string_view text) {
  // Empty text passes, as all_of holds for no characters. Bytes above 127 fail whether char is
  // signed (below the space) or unsigned (above the tilde).
  return text.size() <= tranko::kLongestReplacement &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// A page as -i and -o take it: a number 0 to 6 or a name, in any case.
std::optional<std::uint8_t> pageOf(const char* text, bool autoAllowed) {
  if (text == nullptr) return std::nullopt;
  const std::string_view name(text);
  // Only a single digit counts as a number: "3" gives page 3, while "03" is looked up as a name.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '0' + tranko::kLastNumberedPage) {
    return static_cast<std::uint8_t>(name[0] - '0');
  }
  if (autoAllowed && tranko::equalIgnoringCase(name, tranko::kAutoPageName)) {
    return tranko::kAutoPage;
  }
  return tranko::pageNamed(name);
}

int invalid() {
  errno = EINVAL;
  return -1;
}

// Going leaves the handle open; any other progress closes it to further input. errno is not
// touched here, so a -1 from a stopped sink comes without a code of its own.
int outcome(tranko_converter* c, tranko::Progress progress) {
  if (progress == tranko::Progress::Going) return 0;
  c->state = tranko_converter::State::Done;
  return progress == tranko::Progress::Stopped ? -1 : 2;
}

tranko::Sink sinkOf(tranko_sink sink, void* context) {
  // unsigned char and std::uint8_t are the same type wherever the library builds.
  static_assert(std::is_same_v<unsigned char, std::uint8_t>);
  return {sink, context};
}

tranko_converter* openConverter(const char* from, const char* to, unsigned flags, const char* fill,
                                bool findProblems) {
  const std::optional<std::uint8_t> input = pageOf(from, true);
  const std::optional<std::uint8_t> output = pageOf(to, false);
  const unsigned lineEnds = flags & kLineEndFlags;
  // lineEnds & (lineEnds - 1) clears the lowest set bit, so it is zero for no flag or one. LF with
  // CR is 64 + 256 = 320, and 320 & 319 = 256, which is refused.
  if (!input || !output || (flags & ~kAllFlags) != 0 ||
      ((flags & TRANKO_BOM) != 0 && *output != tranko::kUtf8Page) ||
      (lineEnds & (lineEnds - 1)) != 0 || (fill != nullptr && !isFillText(fill))) {
    errno = EINVAL;
    return nullptr;
  }
  auto* c = new (std::nothrow) tranko_converter;
  // Reserving before start lets a shortage show up as a failed open with ENOMEM. The delete below
  // also covers a failed new, as deleting null does nothing.
  if (c == nullptr || !c->converter.reserve()) {
    delete c;
    errno = ENOMEM;
    return nullptr;
  }
  tranko::ConverterOptions options;
  options.inputPage = *input;
  options.outputPage = *output;
  options.passes = {.upper = (flags & TRANKO_UPPER) != 0,
                    .lower = (flags & TRANKO_LOWER) != 0,
                    .alphabet = (flags & TRANKO_ASCII) != 0};
  options.noPreambleSearch = (flags & TRANKO_NO_PREAMBLE) != 0;
  options.byteOrderMark = (flags & TRANKO_BOM) != 0;
  options.lacking.nearest = (flags & TRANKO_TRANSLIT) != 0;
  // Null and empty differ: null leaves filling off, while "" turns it on with an empty text, which
  // drops the character.
  if (fill != nullptr) {
    options.lacking.fill = true;
    options.lacking.fillText = tranko::sequenceOf(fill);
  }
  options.lineEnd = lineEndOf(flags);
  options.findProblems = findProblems;
  c->converter.start(options);
  return c;
}

}  // namespace

extern "C" {

tranko_converter* tranko_open(const char* from, const char* to, unsigned flags) {
  return tranko_open2(from, to, flags, nullptr);
}

tranko_converter* tranko_open2(const char* from, const char* to, unsigned flags, const char* fill) {
  return openConverter(from, to, flags, fill, false);
}

int tranko_feed(tranko_converter* c, const void* bytes, size_t length, tranko_sink sink,
                void* context) {
  // Null bytes are accepted with length 0, so an empty piece is no error.
  if (c == nullptr || (bytes == nullptr && length > 0) || sink == nullptr ||
      c->state != tranko_converter::State::Open) {
    return invalid();
  }
  try {
    const std::span<const std::uint8_t> piece(static_cast<const std::uint8_t*>(bytes), length);
    return outcome(c, c->converter.feed(piece, sinkOf(sink, context)));
  } catch (const std::bad_alloc&) {
    // The input may have been taken in part when memory ran out, so the handle cannot go on.
    c->state = tranko_converter::State::Done;
    errno = ENOMEM;
    return -1;
  }
}

int tranko_finish(tranko_converter* c, tranko_sink sink, void* context) {
  if (c == nullptr || sink == nullptr || c->state != tranko_converter::State::Open) {
    return invalid();
  }
  try {
    // A zero outcome means the converter ended normally, and the status then comes from its
    // counts; -1 or 2 is returned as it is.
    if (const int stopped = outcome(c, c->converter.finish(sinkOf(sink, context)))) {
      return stopped;
    }
  } catch (const std::bad_alloc&) {
    c->state = tranko_converter::State::Done;
    errno = ENOMEM;
    return -1;
  }
  c->state = tranko_converter::State::Done;
  return tranko::statusOf(c->converter.counts());
}

void tranko_get_counts(const tranko_converter* c, struct tranko_counts* counts) {
  if (c == nullptr || counts == nullptr) {
    errno = EINVAL;
    // The caller's struct is zeroed even when the converter is null, so it never holds stale
    // numbers.
    if (counts != nullptr) *counts = {};
    return;
  }
  const tranko::CharacterCounts& have = c->converter.counts();
  *counts = {have.nonAlphabet, have.collisions, have.unconvertible};
}

void tranko_get_replacements(const tranko_converter* c, struct tranko_replacements* replacements) {
  if (c == nullptr || replacements == nullptr) {
    errno = EINVAL;
    if (replacements != nullptr) *replacements = {};
    return;
  }
  const tranko::CharacterCounts& have = c->converter.counts();
  *replacements = {have.transliterated, have.filled};
}

const char* tranko_input_page(const tranko_converter* c) {
  if (c == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const std::uint8_t page = c->converter.inputPage();
  // A value outside the name table gives NULL without setting errno, unlike a null converter.
  if (page >= tranko::kPageCount) return nullptr;
  // The short names are literals, each ended by a NUL.
  return tranko::kPageNames[page].names.front().data();
}

void tranko_close(tranko_converter* c) {
  delete c;
}

const char* tranko_guess(const void* bytes, size_t length) {
  if (bytes == nullptr && length > 0) {
    errno = EINVAL;
    return nullptr;
  }
  // As --guess reads a file: its first block.
  const std::size_t sample = length < tranko::kBlockSize ? length : tranko::kBlockSize;
  try {
    // The last argument tells the guesser whether the sample is shorter than a block; at exactly
    // kBlockSize bytes it is false, as for longer input.
    const tranko::guess::Guess guess = tranko::guess::guessPage(
        {static_cast<const std::uint8_t*>(bytes), sample}, length < tranko::kBlockSize);
    return tranko::guess::guessName(guess).data();
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return nullptr;
  }
}

const char* tranko_page_name(unsigned page, unsigned which) {
  if (page >= tranko::kPageCount) return nullptr;
  const tranko::PageNames& names = tranko::kPageNames[page];
  // Every name is a literal, ended by a NUL.
  if (which == 0) return names.display.data();
  // which counts from 1 here, so 1 reads names[0]. An empty entry also ends the list, which lets a
  // page fill fewer places than the array has.
  if (which > names.names.size() || names.names[which - 1].empty()) return nullptr;
  return names.names[which - 1].data();
}

int tranko_page_number(unsigned page) {
  return page <= tranko::kLastNumberedPage ? static_cast<int>(page) : -1;
}

const char* tranko_version(void) {
  return TRANKO_VERSION;
}

}  // extern "C"

const tranko::ProblemFinder& tranko::problemsOf(const tranko_converter& c) {
  return c.converter.problems();
}

tranko_converter* tranko::openFindingProblems(const char* from, const char* to, unsigned flags,
                                              const char* fill) {
  return openConverter(from, to, flags, fill, true);
}
