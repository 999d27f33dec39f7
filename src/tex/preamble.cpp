#include "tex/preamble.h"

#include <algorithm>

namespace tranko {
namespace {

constexpr int kLinesSearched = 9;
constexpr std::size_t kLongestLine = 254;  // a longer line is read on as the next one
constexpr std::uint8_t kCarriageReturn = 13;

}  // namespace

std::optional<std::size_t> findPreambleEnd(std::span<const std::uint8_t> input) {
  const std::uint8_t* in = input.data();
  const std::size_t fill = input.size();
  std::size_t p = 0;
  for (int line = 1; line <= kLinesSearched; ++line) {
    const std::size_t start = p;
    while (p - start < kLongestLine && p < fill && in[p] != kCarriageReturn) ++p;
    const std::string_view text =
        start < fill ? std::string_view(reinterpret_cast<const char*>(in) + start, p - start)
                     : std::string_view();
    p += 2;  // the line end, or the two bytes after a cut line, unread
    if (text != kPreambleEndMarker) continue;
    if (p < fill && in[p] == kCarriageReturn) p += 2;  // the empty line after the marker
    return std::min(p, fill);
  }
  return std::nullopt;
}

}  // namespace tranko
