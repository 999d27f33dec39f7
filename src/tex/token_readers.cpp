#include "tex/token_readers.h"

#include <cstring>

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
  const std::uint8_t* from = state.input.get() + state.position;
  const std::size_t available = state.fill - state.position;
  const void* backslash = std::memchr(from, '\\', available);
  const std::size_t length =
      backslash ? static_cast<const std::uint8_t*>(backslash) - from : available;
  std::memcpy(state.work.get() + state.workCount, from, length);
  state.workCount += length;
  state.position += length;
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
