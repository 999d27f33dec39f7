#include "tex/latex_reader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "codepages/latex_command_table.h"
#include "codepages/latex_commands.h"
#include "codepages/utf8.h"

namespace tranko {
namespace {

// The shortest form of a command is the table's without its braces; it is
// no shorter than the UTF-8 of its character, so reading never makes the
// text longer.
static_assert(
    std::all_of(kLatexCommands.begin(), kLatexCommands.end(), [](const LatexCommand& entry) {
      const std::size_t braces =
          static_cast<std::size_t>(std::count(entry.command.begin(), entry.command.end(), '{') +
                                   std::count(entry.command.begin(), entry.command.end(), '}'));
      return !entry.readsBack ||
             utf8Sequence(entry.character).length + braces <= entry.command.size();
    }));

// No command of the table has a longer name, and no form is read with more
// spaces between a command and its argument: both keep a command within the
// lookahead.
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kMostSpaces = 64;
constexpr std::size_t kLongestArgument = 16;

// The commands LaTeX defines by others of the table rather than by the
// tables of its fonts.
struct Alias {
  std::string_view alias;
  std::string_view meaning;
};
constexpr std::array<Alias, 4> kAliases = {{
    {"\\aa", "\\r{a}"},
    {"\\AA", "\\r{A}"},
    {"\\aa{}", "\\r{a}"},
    {"\\AA{}", "\\r{A}"},
}};

bool isLetter(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// A command read at a position: its character and the first byte after it.
struct Command {
  char32_t character = 0;
  std::size_t end = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The command whose backslash is at `at`, or none (character 0).
  Command commandAt(std::size_t at) const {
    std::size_t i = at + 1;
    if (i >= text_.size()) return {};
    const bool word = isLetter(text_[i]);
    if (word) {
      while (i < text_.size() && isLetter(text_[i]) && i - at <= kLongestName) ++i;
      if (i - at > kLongestName) return {};
    } else {
      ++i;
    }
    const std::string_view name = text_.substr(at, i - at);
    if (const Command withArgument = argumentCommand(name, i); withArgument.character != 0) {
      return withArgument;
    }
    // A command without an argument, maybe closed by {}; the spaces after
    // a command word are part of it, as TeX reads them.
    const char32_t braced = lookUp({name, "{}"});
    const char32_t alone = braced != 0 ? braced : lookUp({name});
    if (alone == 0) return {};
    if (text_.substr(i, 2) == "{}") return {alone, i + 2};
    return {alone, word ? skipSpaces(i) : i};
  }

  // The command at `at` whole in braces, `{\'a}`, or none.
  Command bracedAt(std::size_t at) const {
    if (at + 1 >= text_.size() || text_[at + 1] != '\\') return {};
    const Command inner = commandAt(at + 1);
    if (inner.character == 0 || inner.end >= text_.size() || text_[inner.end] != '}') return {};
    return {inner.character, inner.end + 1};
  }

  // The end of the command name at a backslash, for copying it whole.
  std::size_t nameEnd(std::size_t at) const {
    std::size_t i = at + 1;
    if (i >= text_.size()) return i;
    if (!isLetter(text_[i])) return i + 1;
    while (i < text_.size() && isLetter(text_[i])) ++i;
    return i;
  }

 private:
  // The character of the command spelled by the parts one after another:
  // one of the table's, or a name that LaTeX itself defines as one of them.
  static char32_t lookUp(std::initializer_list<std::string_view> parts) {
    std::array<char, 2 * kLongestName + kLongestArgument> spelled;
    std::size_t length = 0;
    for (const std::string_view part : parts) {
      if (part.size() > spelled.size() - length) return 0;
      std::copy(part.begin(), part.end(), spelled.begin() + length);
      length += part.size();
    }
    const std::string_view command(spelled.data(), length);
    for (const auto& [alias, meaning] : kAliases) {
      if (command == alias) return latexCharacterOf(meaning);
    }
    return latexCharacterOf(command);
  }

  std::size_t skipSpaces(std::size_t i) const {
    const std::size_t limit = std::min(text_.size(), i + kMostSpaces);
    while (i < limit && text_[i] == ' ') ++i;
    return i;
  }

  // The command with its argument after `i`: `{x}`, a letter, or a command
  // word such as \i, each maybe after spaces.
  Command argumentCommand(std::string_view name, std::size_t i) const {
    i = skipSpaces(i);
    if (i >= text_.size()) return {};
    std::string_view argument;
    std::size_t end;
    if (text_[i] == '{') {
      const std::size_t close = text_.substr(0, i + kLongestArgument).find('}', i + 1);
      if (close == std::string_view::npos) return {};
      argument = text_.substr(i + 1, close - i - 1);
      end = close + 1;
    } else if (text_[i] == '\\' && i + 1 < text_.size() && isLetter(text_[i + 1])) {
      end = nameEnd(i);
      if (end - i > kLongestName) return {};
      argument = text_.substr(i, end - i);
      end = skipSpaces(end);
    } else if (isLetter(text_[i])) {
      argument = text_.substr(i, 1);
      end = i + 1;
    } else {
      return {};
    }
    if (const char32_t c = lookUp({name, "{", argument, "}"}); c != 0) return {c, end};
    if (argument.size() == 1) {
      if (const char32_t c = lookUp({name, argument}); c != 0) return {c, end};
    }
    // T1 puts these four accents over a plain i as over the dotless \i.
    if (argument == "i" && isDotlessIAccent(name)) return {lookUp({name, "{\\i}"}), end};
    return {};
  }

  static bool isDotlessIAccent(std::string_view name) {
    return name == "\\'" || name == "\\`" || name == "\\^" || name == "\\\"";
  }

  std::string_view text_;
};

void putCharacter(char32_t c, std::uint8_t* out, std::size_t& produced) {
  const Sequence sequence = utf8Sequence(c);
  for (std::uint8_t k = 0; k < sequence.length; ++k) {
    out[produced++] = static_cast<std::uint8_t>(sequence.text[k]);
  }
}

// A place where reading may stop: not inside a UTF-8 character, nor between
// a letter and the combining mark after it.
bool mayStopAt(std::span<const std::uint8_t> input, std::size_t i) {
  if ((input[i] & 0xC0) == 0x80) return false;
  const Utf8Character next = decodeUtf8(input.data() + i, input.size() - i);
  return !(next.value >= 0x300 && next.value <= 0x36F);
}

// Where each output byte came from, when the caller asks: the input index of
// the character or command it is part of.
template <bool kTracked>
struct Sources {
  std::uint32_t* at = nullptr;

  void copied(std::size_t produced, std::size_t from, std::size_t count) const {
    if constexpr (kTracked) {
      for (std::size_t k = 0; k < count; ++k) {
        at[produced + k] = static_cast<std::uint32_t>(from + k);
      }
    }
  }
  void read(std::size_t produced, std::size_t from, std::size_t count) const {
    if constexpr (kTracked) {
      std::fill(at + produced, at + produced + count, static_cast<std::uint32_t>(from));
    }
  }
};

template <bool kTracked>
LatexRead readLatexFrom(std::span<const std::uint8_t> input, std::size_t position, bool more,
                        std::uint8_t* out, Sources<kTracked> sources) {
  const Reader reader({reinterpret_cast<const char*>(input.data()), input.size()});
  const std::size_t stop =
      more ? std::max(position, input.size() - std::min(input.size(), kLatexLookahead))
           : input.size();
  std::size_t i = position;
  std::size_t produced = 0;
  // Past the stop only to finish a character and its mark, well within the lookahead.
  const std::size_t latest = std::min(input.size(), stop + 2 * kLongestUtf8);
  while (i < input.size() && (i < stop || (i < latest && !mayStopAt(input, i)))) {
    const std::uint8_t b = input[i];
    if (b != '\\' && b != '{') {
      sources.copied(produced, i, 1);
      out[produced++] = b;
      ++i;
      continue;
    }
    const Command command = b == '\\' ? reader.commandAt(i) : reader.bracedAt(i);
    if (command.character != 0) {
      const std::size_t start = produced;
      putCharacter(command.character, out, produced);
      sources.read(start, i, produced - start);
      i = command.end;
      continue;
    }
    // Any other command is copied whole, so that `\\'a` stays as it is, and
    // with the brace that opens its argument: \textbf{\v{c}} keeps its braces.
    std::size_t end = b == '\\' ? reader.nameEnd(i) : i + 1;
    if (b == '\\' && end < input.size() && input[end] == '{') ++end;
    std::copy(input.begin() + i, input.begin() + end, out + produced);
    sources.copied(produced, i, end - i);
    produced += end - i;
    i = end;
  }
  return {i, produced};
}

}  // namespace

LatexRead readLatex(std::span<const std::uint8_t> input, std::size_t position, bool more,
                    std::uint8_t* out) {
  return readLatexFrom<false>(input, position, more, out, {});
}

LatexRead readLatex(std::span<const std::uint8_t> input, std::size_t position, bool more,
                    std::uint8_t* out, std::uint32_t* sources) {
  return readLatexFrom<true>(input, position, more, out, {sources});
}

}  // namespace tranko
