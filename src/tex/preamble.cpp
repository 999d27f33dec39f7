#include "tex/preamble.h"

#include <algorithm>

namespace tranko {
namespace {

constexpr int kLinesSearched = 9;
constexpr std::size_t kLongestLine = 254;  // a longer line is read on as the next one
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

}  // namespace

namespace {

// Lines that end at a CR and the byte after it, as TeX output writes them.
std::optional<std::size_t> findWithCarriageReturns(std::span<const std::uint8_t> input) {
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

// The length of the line end at `p`: CR LF, CR or LF; 0 when there is none.
std::size_t lineEndAt(std::span<const std::uint8_t> input, std::size_t p) {
  if (p >= input.size()) return 0;
  if (input[p] == kLineFeed) return 1;
  if (input[p] != kCarriageReturn) return 0;
  return p + 1 < input.size() && input[p + 1] == kLineFeed ? 2 : 1;
}

// Lines that end in any of the three ways, as an editor may have saved them.
std::optional<std::size_t> findWithAnyLineEnds(std::span<const std::uint8_t> input) {
  const std::size_t fill = input.size();
  std::size_t p = 0;
  for (int line = 1; line <= kLinesSearched && p < fill; ++line) {
    const std::size_t start = p;
    while (p - start < kLongestLine && p < fill && lineEndAt(input, p) == 0) ++p;
    const std::string_view text(reinterpret_cast<const char*>(input.data()) + start, p - start);
    p += lineEndAt(input, p);
    if (text != kPreambleEndMarker) continue;
    p += lineEndAt(input, p);  // the empty line after the marker
    return p;
  }
  return std::nullopt;
}

}  // namespace

// The search with CR LF first, so that whatever it finds is found where it
// always was.
std::optional<std::size_t> findPreambleEnd(std::span<const std::uint8_t> input) {
  if (const auto end = findWithCarriageReturns(input)) return end;
  return findWithAnyLineEnds(input);
}

}  // namespace tranko
