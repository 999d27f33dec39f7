#include "tex/token_readers.h"

namespace tranko {
namespace {

template <typename Reader>
auto onRunState(RunState& state, Reader reader) {
  TeXCursor cursor = TeXCursor::of(state);
  const auto result = reader(cursor);
  cursor.storeTo(state);
  return result;
}

}  // namespace

bool copyPlainRun(RunState& state) {
  return onRunState(state, [](TeXCursor& c) { return copyPlainRun(c); });
}

ControlSequence readControlSequence(RunState& state) {
  return onRunState(state, [](TeXCursor& c) { return readControlSequence(c); });
}

NumberText readNumberText(RunState& state) {
  return onRunState(state, [](TeXCursor& c) { return readNumberText(c); });
}

Argument readArgument(RunState& state) {
  return onRunState(state, [](TeXCursor& c) { return readArgument(c); });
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

}  // namespace tranko
