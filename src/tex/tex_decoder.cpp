#include "tex/tex_decoder.h"

#include <array>
#include <cstring>

#include "codepages/letters.h"
#include "tex/plain_run_sse2.h"
#include "tex/token_readers.h"

namespace tranko {
namespace {

static_assert(kRawTeXByte > kLastLetter, "a raw byte must not look like a letter");

struct AccentName {
  std::string_view name;
  Accent accent = Accent::Caron;
  char letter = 0;  // the one letter a soft-letter macro stands for; 0 when an argument follows
};

// The accent symbols, LaTeX's ring accent, then the soft-letter macros, whose names are those of
// the letters' TeX sequences without the empty group.
constexpr std::string_view kEmptyGroup = "{}";
constexpr std::size_t kSoftLetterCount = [] {
  std::size_t count = 0;
  for (const Letter& letter : kLetters) count += letter.tex.ends_with(kEmptyGroup);
  return count;
}();
constexpr std::array<AccentName, 5 + kSoftLetterCount> kAccentNames = [] {
  std::array<AccentName, 5 + kSoftLetterCount> names = {{
      {"\\v", Accent::Caron},
      {"\\'", Accent::Acute},
      {"\\\"", Accent::Diaeresis},
      {"\\^", Accent::Circumflex},
      {"\\r", Accent::Ring},
  }};
  std::size_t next = 5;
  for (const Letter& letter : kLetters) {
    if (!letter.tex.ends_with(kEmptyGroup)) continue;
    const std::string_view name = letter.tex.substr(0, letter.tex.size() - kEmptyGroup.size());
    names[next++] = {name, letter.accent, letter.base};
  }
  return names;
}();

// Bit n is set when some accent name has n characters.
constexpr std::uint64_t kAccentNameLengths = [] {
  std::uint64_t lengths = 0;
  for (const AccentName& entry : kAccentNames) lengths |= std::uint64_t{1} << entry.name.size();
  return lengths;
}();

struct AccentNumber {
  unsigned number;
  Accent accent = Accent::Caron;
};

// The character codes of the accents in TeX's text fonts. 18 is the acute; 19
// (the acute of some other fonts) is not recognised.
constexpr std::array<AccentNumber, 5> kAccentNumbers = {{
    {23, Accent::Ring},
    {20, Accent::Caron},
    {18, Accent::Acute},
    {127, Accent::Diaeresis},
    {94, Accent::Circumflex},
}};

constexpr std::string_view kAccentPrimitive = "\\accent";

// Internal code of every accent on every argument character, from the letter table.
using Resolution = std::array<std::array<std::uint8_t, 256>, 6>;
constexpr Resolution kResolution = [] {
  Resolution table{};
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    const Letter& letter = kLetters[i];
    table[static_cast<std::size_t>(letter.accent)][static_cast<std::uint8_t>(letter.base)] =
        letterCode(i);
  }
  return table;
}();

const AccentName* findAccentName(std::string_view name) {
  // Nearly every control sequence of a text is one of these or no accent at
  // all; the length and the last character rule out most names at once.
  if (name.size() >= 64 || ((kAccentNameLengths >> name.size()) & 1) == 0) return nullptr;
  for (const AccentName& entry : kAccentNames) {
    if (entry.name.size() == name.size() && entry.name.back() == name.back() &&
        entry.name == name) {
      return &entry;
    }
  }
  return nullptr;
}

const AccentNumber* findAccentNumber(unsigned number) {
  for (const AccentNumber& entry : kAccentNumbers) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

void appendWork(TeXCursor& c, std::string_view text) {
  c.copyToWork(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Decodes the construct whose backslash is at the position. Gives false when
// it ran into the end of the buffer, where more input could have changed it.
bool decodeConstruct(TeXCursor& c) {
  const std::size_t start = c.position;
  const ControlSequence sequence = readControlSequence(c);
  bool complete = !sequence.reachedFill;
  const std::string_view name = sequence.text.substr(0, sequence.nameLength);

  Accent accent = Accent::Caron;
  char letter = 0;
  if (name == kAccentPrimitive) {
    const NumberText number = readNumberText(c);
    complete = complete && !number.reachedFill;
    const AccentNumber* known =
        findAccentNumber(numberValue(number.text.substr(0, number.numberLength)));
    if (known == nullptr) {
      appendWork(c, c.since(start));
      return complete;
    }
    accent = known->accent;
  } else {
    const AccentName* known = findAccentName(name);
    if (known == nullptr) {
      appendWork(c, c.since(start));
      return complete;
    }
    accent = known->accent;
    letter = known->letter;
  }

  if (letter == 0) {
    const Argument argument = readArgument(c);
    complete = complete && !argument.reachedFill;
    letter = static_cast<char>(argument.character);
  }
  const std::uint8_t code =
      kResolution[static_cast<std::size_t>(accent)][static_cast<std::uint8_t>(letter)];
  if (code != 0) {
    c.work[c.workCount++] = code;
  } else {
    appendWork(c, c.since(start));
  }

  // An empty group after an accent command is dropped.
  if (c.position + 1 < c.fill) {
    if (c.input[c.position] == '{' && c.input[c.position + 1] == '}') c.position += 2;
  } else if (c.atFill() || c.input[c.position] == '{') {
    complete = false;  // whether the group is there is decided after the end of the buffer
  }
  return complete;
}

// The accent of each character that can follow the backslash of a short
// accent command: the control symbols \' \" \^ and the control words \v
// and \r; 0 for every other character.
constexpr std::array<std::uint8_t, 256> kShortAccents = [] {
  std::array<std::uint8_t, 256> accents{};
  for (const AccentName& entry : kAccentNames) {
    if (entry.name.size() == 2 && entry.letter == 0) {
      accents[static_cast<std::uint8_t>(entry.name[1])] = static_cast<std::uint8_t>(entry.accent);
    }
  }
  return accents;
}();

// The letter of each soft-letter macro \softX, by X; 0 for every other character.
constexpr std::string_view kSoftPrefix = "\\soft";
constexpr std::array<std::uint8_t, 256> kSoftLetters = [] {
  std::array<std::uint8_t, 256> letters{};
  for (const AccentName& entry : kAccentNames) {
    if (entry.letter == 0) continue;
    if (entry.name.size() != kSoftPrefix.size() + 1 || !entry.name.starts_with(kSoftPrefix)) {
      throw "a soft-letter macro of another form";
    }
    letters[static_cast<std::uint8_t>(entry.letter)] =
        kResolution[static_cast<std::size_t>(entry.accent)]
                   [static_cast<std::uint8_t>(entry.letter)];
  }
  return letters;
}();

// The accent forms that TeX output is written in, decoded on the spot: \'a,
// \"a and \^a, the accent (caron and ring too) on a braced letter as in
// \v{c} or on a braced control symbol as in \'{\i}, when they stand for one
// of the letters, with an empty group after them dropped; \accent23u; and
// the soft-letter macros with their empty group, as in \softd{}. Gives
// false, having read nothing, for everything else, which decodeConstruct
// then reads just as it reads these: with at least 12 bytes left, none
// reaches the fill.
bool decodeCommonAccent(TeXCursor& c) {
  if (c.position + 12 > c.fill) return false;
  const std::uint8_t* in = c.input + c.position;
  const auto named = [in](std::string_view name) {
    return std::memcmp(in, name.data(), name.size()) == 0;
  };
  std::size_t length;
  std::uint8_t code;
  if (const std::uint8_t accent = kShortAccents[in[1]]) {
    // A control word (\v, \r) takes no unbraced letter: that would lengthen its name.
    std::uint8_t argument;
    if (!isTeXLetter(in[1]) && isTeXLetter(in[2])) {
      argument = in[2];
      length = 3;
    } else if (in[2] != '{') {
      return false;
    } else if (in[4] == '}') {
      argument = in[3];
      length = 5;
    } else if (in[3] == '\\' && in[5] == '}') {
      argument = in[4];
      length = 6;
    } else {
      return false;
    }
    code = kResolution[accent][argument];  // 0 unless the argument is a letter
  } else if (named(kAccentPrimitive) && readers::isDecimal(in[7]) && readers::isDecimal(in[8]) &&
             isTeXLetter(in[9])) {
    // Two digits, then the argument letter, which ends the number.
    const AccentNumber* known = findAccentNumber((in[7] - '0') * 10u + (in[8] - '0'));
    code = known != nullptr ? kResolution[static_cast<std::size_t>(known->accent)][in[9]] : 0;
    length = 10;
  } else if (named(kSoftPrefix) && in[6] == '{' && in[7] == '}') {
    // The empty group is dropped with the macro, and no other after it.
    code = kSoftLetters[in[5]];
    if (code == 0) return false;
    c.work[c.workCount++] = code;
    c.position += 8;
    return true;
  } else {
    return false;
  }
  if (code == 0) return false;
  if (in[length] == '{' && in[length + 1] == '}') length += 2;
  c.work[c.workCount++] = code;
  c.position += length;
  return true;
}

// The decoder's loop; the vector variants copy plain text sixteen bytes at a
// time and take the common accent forms first.
template <bool vector>
TeXDecoded decodeWith(std::span<const std::uint8_t> input, std::size_t position, bool moreInput,
                      std::uint8_t* work, std::uint8_t rawHigh) {
  TeXCursor c{input.data(), position, input.size(), moreInput, work, 0, rawHigh};
  const auto copyPlain = [](TeXCursor& cursor) {
#if defined(__x86_64__)
    if constexpr (vector) return copyPlainRun16(cursor);
#endif
    return copyPlainRun(cursor);
  };
  while (copyPlain(c)) {
    const std::size_t backslash = c.position;
    const std::size_t workMark = c.workCount;
    if (vector && decodeCommonAccent(c)) continue;
    if (decodeConstruct(c) || !c.moreInput) continue;
    // Cut by the end of the input: read it again with what follows. Only a
    // construct that starts at the front of a full buffer cannot be carried
    // over; it is taken as it stands. That takes a control word or a run of
    // separators of some 60000 bytes, which no text has: every accent form
    // is a few bytes long.
    if (backslash == 0) continue;
    c.position = backslash;
    c.workCount = workMark;
    break;
  }
  return {c.position, c.workCount};
}

}  // namespace

TeXDecoded decodeTeX(std::span<const std::uint8_t> input, std::size_t position, bool moreInput,
                     std::uint8_t* work, std::uint8_t rawHigh, KernelVariant variant) {
  if (variant == KernelVariant::Portable) {
    return decodeWith<false>(input, position, moreInput, work, rawHigh);
  }
  // Sixteen bytes at a time find the backslashes as fast as thirty-two do:
  // AVX2 takes the SSE2 decoder.
  return decodeWith<true>(input, position, moreInput, work, rawHigh);
}

}  // namespace tranko
