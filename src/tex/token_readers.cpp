#include "tex/token_readers.h"

#include <cstring>

#include "codepages/fused_conversion.h"

namespace tranko {
namespace {

constexpr bool isOctal(std::uint8_t c) {
  return c >= '0' && c <= '7';
}
constexpr bool isDecimal(std::uint8_t c) {
  return c >= '0' && c <= '9';
}
// Only capital hexadecimal letters are accepted.
constexpr bool isHexadecimal(std::uint8_t c) {
  return isDecimal(c) || (c >= 'A' && c <= 'F');
}

// The backslashes of a word marked by the top bit of their byte, exactly: the
// first mark is always the first backslash.
std::uint64_t backslashesOf(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t x = word ^ 0x5C5C5C5C5C5C5C5C;  // zero where a backslash was
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

std::string_view consumed(const RunState& state, std::size_t start) {
  return {reinterpret_cast<const char*>(state.input.get()) + start, state.position - start};
}

template <typename Predicate>
void skipWhile(RunState& state, Predicate predicate) {
  while (state.position < state.fill && predicate(state.input[state.position])) ++state.position;
}

}  // namespace

bool copyPlainRun(RunState& state) {
  if (state.remaining > 0 && state.position + kCarryOverMargin > state.fill) return false;
  const std::uint8_t* in = state.input.get();
  std::uint8_t* work = state.work.get();
  std::size_t from = state.position;
  std::size_t to = state.workCount;
  // Runs between accents are short, so they are scanned and copied a word at
  // a time in one loop rather than by a search and a copy.
  bool found = false;
  while (from + 8 <= state.fill) {
    const std::uint64_t word = loadWord(in + from);
    std::memcpy(work + to, &word, sizeof word);
    std::uint64_t marked = backslashesOf(word);
    if (marked != 0) {
      const std::size_t plain = takeMarkedByte(marked);
      from += plain;
      to += plain;
      found = true;
      break;
    }
    from += 8;
    to += 8;
  }
  while (!found && from < state.fill && in[from] != '\\') work[to++] = in[from++];
  state.workCount = to;
  state.position = from;
  return state.position < state.fill;
}

ControlSequence readControlSequence(RunState& state) {
  const std::size_t start = state.position++;
  if (state.position < state.fill && isTeXLetter(state.input[state.position++])) {
    skipWhile(state, isTeXLetter);
  }
  const std::size_t nameLength = state.position - start;
  skipWhile(state, isTeXSeparator);
  return {consumed(state, start), nameLength, state.position == state.fill};
}

NumberText readNumberText(RunState& state) {
  const std::size_t start = state.position;
  if (state.position < state.fill) {
    const std::uint8_t first = state.input[state.position];
    if (first == '\'') {
      ++state.position;
      skipWhile(state, isOctal);
    } else if (first == '"') {
      ++state.position;
      skipWhile(state, isHexadecimal);
    } else {
      skipWhile(state, isDecimal);
    }
  }
  const std::size_t numberLength = state.position - start;
  skipWhile(state, isTeXSeparator);
  return {consumed(state, start), numberLength, state.position == state.fill};
}

unsigned numberValue(std::string_view number) {
  unsigned base = 10;
  if (!number.empty() && (number.front() == '\'' || number.front() == '"')) {
    base = number.front() == '\'' ? 8 : 16;
    number.remove_prefix(1);
  }
  unsigned value = 0;
  for (char c : number) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const unsigned digit = upper >= 'A' ? upper - 'A' + 10 : upper - '0';
    value = value * base + digit;
    if (value > 255) return 256;
  }
  return value;
}

Argument readArgument(RunState& state) {
  const std::uint8_t* in = state.input.get();
  const std::size_t start = state.position;
  std::uint8_t character = 0;
  const auto take = [&] { return state.position < state.fill ? (++state.position, true) : false; };
  const auto length = [&] { return state.position - start; };

  if (take()) {
    const std::uint8_t first = in[start];
    if (first == '{') {
      take() && take();
      if (length() == 3 && in[start + 2] == '}') character = in[start + 1];
      if (length() >= 2 && in[start + 1] == '\\' && take() && in[start + 3] == '}') {
        character = in[start + 2];
      }
    } else if (first == '\\') {
      if (take() && (state.position == state.fill || !isTeXLetter(in[state.position]))) {
        character = in[start + 1];
      }
    } else {
      character = first;
    }
  }
  // A plain argument character is complete in itself; every other form may
  // go on past the end of the buffer.
  const bool plain = length() == 1 && in[start] != '{' && in[start] != '\\';
  return {consumed(state, start), character, !plain && state.position == state.fill};
}

}  // namespace tranko
