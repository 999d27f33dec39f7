/*
 * Works out a TeX number digit by digit, with the base taken from its prefix: '17 gives 15, "17
 * gives 23 and plain 17 gives 17.
 */
#include "tex/token_readers.h"

namespace tranko {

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
    // Stopping here keeps a long digit string from overflowing value; a text without digits gives
    // 0.
    if (value > 255) return 256;
  }
  return value;
}

}  // namespace tranko
