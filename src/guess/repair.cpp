#include "guess/repair.h"

#include <algorithm>
#include <tuple>

#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "guess/readings.h"
#include "guess/repair_marks.h"
#include "guess/repair_pages.h"

namespace tranko::guess {
namespace {

// The guess reads so much of a text; a chain holds through a text or not at all.
constexpr std::size_t kSampleSize = 16384;

// How much better the mended reading must be: the text as it is must show
// at least kLeastOdd marks of a misreading, and the mended text at most one
// in kOddMargin of them. Where the guess itself has weighed both readings
// (the text was misread as a page the guess knows, and the guess names the
// mended one), one mark is enough. tools/repair-measure sets these on
// held-out text.
constexpr std::size_t kLeastOdd = 2;
constexpr std::size_t kLeastOddWeighed = 1;
constexpr std::size_t kOddMargin = 4;

// The pages UTF-8 is read as often enough to have been misread twice.
constexpr std::uint8_t kTwiceReadPages[] = {kCp1250Page, kIsoLatin2Page, kCp1252Page,
                                            kIso8859_1Page};

// A UTF-8 text's byte order mark stays out of the chain: it was the last
// program's, and no page a text was misread as holds it.
std::span<const std::uint8_t> withoutMark(std::uint8_t page, std::span<const std::uint8_t> bytes) {
  const bool marked = page == kUtf8Page && bytes.size() >= 3 && bytes[0] == 0xEF &&
                      bytes[1] == 0xBB && bytes[2] == 0xBF;
  return marked ? bytes.subspan(3) : bytes;
}

struct Candidate {
  Repair repair;
  ReadingMarks marks;
};

struct Search {
  std::span<const std::uint8_t> sample;
  bool complete = false;
  ReadingMarks asIs;
  ReadingBuffers buffers;
  std::optional<Candidate> best;

  // The one page that reads the bytes without a mark of a misreading, or 0:
  // for a text too short or too plain for the guess to name its page.
  std::uint8_t plainPage(std::span<const std::uint8_t> undone) {
    std::uint8_t found = 0;
    std::vector<char32_t> reading;
    for (std::uint8_t page = kFirstPage; page <= kUtf8Page; ++page) {
      readAs(page, undone, buffers);
      const ReadingMarks marks = marksOf(buffers.characters);
      if (marks.odd != 0 || marks.letters == 0) continue;
      if (found != 0 && buffers.characters != reading) return 0;
      if (found == 0) reading = buffers.characters;
      found = page;
    }
    return found;
  }

  // The chain, when its undone bytes read as a page by the guess (or, where
  // it names none, as the one page that reads them plainly) and plainly
  // better than the text as it is.
  void weigh(const Repair& chain, std::span<const std::uint8_t> undone) {
    const Guess guess = guessPage(undone, complete);
    std::uint8_t page = guess.page;
    std::size_t least = kLeastOdd;
    if (guess.verdict == Verdict::Unknown || guess.verdict == Verdict::Mixed) {
      page = plainPage(undone);
      if (page == 0) return;
    } else if (guess.verdict != Verdict::Page || guess.page == kTeXPage) {
      return;
    } else if (chain.steps.size() == 1 && chain.steps.front().readAs < kPageCount) {
      least = kLeastOddWeighed;
    }
    if (page == chain.steps.back().readAs) return;  // read as it was read: nothing mended
    readAs(page, undone, buffers);
    const ReadingMarks marks = marksOf(buffers.characters);
    if (asIs.odd < least || marks.odd * kOddMargin > asIs.odd || marks.letters == 0) return;
    Repair taken = chain;
    if (taken.steps.empty()) return;
    taken.steps.back().original = page;
    // Fewer marks first, then fewer letters of other languages, more of the
    // alphabet, fewer steps.
    const auto rank = [](const ReadingMarks& m, const Repair& r) {
      return std::make_tuple(m.odd, m.quoted, -static_cast<long>(m.letters), r.steps.size());
    };
    const bool better = !best || rank(marks, taken) < rank(best->marks, best->repair);
    if (better) best = Candidate{taken, marks};
  }
};

bool isTwiceRead(std::uint8_t page) {
  return std::find(std::begin(kTwiceReadPages), std::end(kTwiceReadPages), page) !=
         std::end(kTwiceReadPages);
}

}  // namespace

std::optional<Repair> findRepair(std::span<const std::uint8_t> bytes, bool complete) {
  if (std::none_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; })) {
    return std::nullopt;
  }
  Search search;
  const std::span<const std::uint8_t> text = withoutMark(kUtf8Page, bytes);
  search.sample = text.first(std::min(text.size(), kSampleSize));
  search.complete = complete && text.size() <= kSampleSize;
  const Guess asIs = guessPage(search.sample, search.complete);
  if (asIs.verdict == Verdict::Binary || asIs.verdict == Verdict::Ascii) return std::nullopt;
  if (asIs.verdict == Verdict::Page && asIs.page == kTeXPage) return std::nullopt;

  // The text as it is, in the page that reads it best: the page the guess
  // names, or where it names none, the page whose reading shows the fewest
  // marks. A chain is weighed against that reading.
  std::vector<char32_t> characters, once;
  std::vector<std::uint8_t> undone, twice;
  std::optional<ReadingMarks> plainest;
  for (const std::uint8_t written : kWrittenPages) {
    if (asIs.verdict == Verdict::Page && written != asIs.page) continue;
    if (!charactersOf(written, search.sample, search.complete, characters)) continue;
    const ReadingMarks marks = marksOf(characters);
    if (!plainest || marks.odd < plainest->odd) plainest = marks;
  }
  // Text that shows no mark of a misreading is left as it is.
  if (!plainest || plainest->odd < kLeastOddWeighed) return std::nullopt;
  search.asIs = *plainest;
  for (const std::uint8_t written : kWrittenPages) {
    if (asIs.verdict == Verdict::Page && written != asIs.page) continue;
    if (!charactersOf(written, search.sample, search.complete, characters)) continue;
    for (const std::uint8_t readAs : kMisreadPages) {
      if (readAs == written || !bytesOf(readAs, characters, undone)) continue;
      Repair chain{written, {{kUtf8Page, readAs}}};
      search.weigh(chain, undone);
      if (written != kUtf8Page || !isTwiceRead(readAs)) continue;
      if (!charactersOf(kUtf8Page, undone, search.complete, once)) continue;
      for (const std::uint8_t first : kTwiceReadPages) {
        if (!bytesOf(first, once, twice)) continue;
        Repair two{written, {{kUtf8Page, readAs}, {kUtf8Page, first}}};
        search.weigh(two, twice);
      }
    }
  }
  if (!search.best) return std::nullopt;
  return search.best->repair;
}

bool undoRepair(const Repair& repair, std::span<const std::uint8_t> bytes,
                std::vector<std::uint8_t>& out) {
  std::vector<char32_t> characters;
  const std::span<const std::uint8_t> text = withoutMark(repair.written, bytes);
  std::vector<std::uint8_t> current(text.begin(), text.end());
  std::uint8_t page = repair.written;
  for (const RepairStep& step : repair.steps) {
    if (!charactersOf(page, current, true, characters)) return false;
    if (!bytesOf(step.readAs, characters, current)) return false;
    page = step.original;
  }
  out = std::move(current);
  return true;
}

std::string repairName(const Repair& repair) {
  std::string name;
  for (std::size_t i = 0; i < repair.steps.size(); ++i) {
    const RepairStep& step = repair.steps[i];
    std::size_t times = 1;
    while (i + times < repair.steps.size() && repair.steps[i + times].original == step.original &&
           repair.steps[i + times].readAs == step.readAs) {
      ++times;
    }
    if (!name.empty()) name += ", ";
    name += times == 1 ? "once " : times == 2 ? "twice " : std::to_string(times) + " times ";
    name += std::string(repairPageName(step.original)) + " read as " +
            std::string(repairPageName(step.readAs));
    i += times - 1;
  }
  return name;
}

}  // namespace tranko::guess
