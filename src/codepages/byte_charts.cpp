#include "codepages/byte_charts.h"

namespace tranko {

// Every chart can be inverted, keeps the bytes above 127 apart from ASCII and
// holds only Unicode characters.
static_assert([] {
  for (std::uint8_t page = kFirstPage; page <= kLastBytePage; ++page) {
    const ByteChart& chart = chartOf(page);
    if (!isOneToOne(chart) || !keepsAsciiApart(chart) || !holdsOnlyCharacters(chart)) return false;
  }
  return true;
}());

// Pages 1 to 6 hold each letter at the byte the letter table gives it.
static_assert([] {
  for (std::uint8_t page = kFirstPage; page <= kLastNumberedPage; ++page) {
    if (!agreesWithLetters(chartOf(page), page)) return false;
  }
  return true;
}());

// Windows-1250 and Mac OS Central European hold all 44 letters, each once.
static_assert(holdsEveryLetterOnce(kChartCp1250));
static_assert(holdsEveryLetterOnce(kChartMacCe));

}  // namespace tranko
