#include "guess/repair_pages.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codepages/byte_charts.h"
#include "codepages/charts/foreign.h"
#include "codepages/pages.h"
#include "codepages/utf8.h"

namespace tranko::guess {
namespace {

// The repair inverts these charts as it inverts the pages'.
static_assert(isOneToOne(kChartIso8859_1) && isOneToOne(kChartCp1252) && isOneToOne(kChartCp437));
static_assert(keepsAsciiApart(kChartIso8859_1) && keepsAsciiApart(kChartCp1252) &&
              keepsAsciiApart(kChartCp437));
static_assert(holdsOnlyCharacters(kChartIso8859_1) && holdsOnlyCharacters(kChartCp1252) &&
              holdsOnlyCharacters(kChartCp437));

const ByteChart& chartFor(std::uint8_t page) {
  switch (page) {
    case kIso8859_1Page:
      return kChartIso8859_1;
    case kCp1252Page:
      return kChartCp1252;
    case kCp437Page:
      return kChartCp437;
    default:
      return chartOf(page);
  }
}

// What a byte above 127 reads as: its character, or where the page has none
// the C1 control of its value, as the system converters of the time read
// the bytes from 0x80 to 0x9F; any other such byte is none (0). No chart
// holds a C1 control at another byte, so the reading stays one to one.
char32_t characterAt(const ByteChart& chart, std::uint8_t byte) {
  const char32_t c = chart[byte - kChartFirstByte];
  return c != 0 || byte >= 0xA0 ? c : static_cast<char32_t>(byte);
}

bool readUtf8(std::span<const std::uint8_t> bytes, bool complete, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Character c = decodeUtf8(bytes.data() + i, bytes.size() - i);
    if (c.length == 0) {
      // The start of a character whose rest lies past the bytes at hand.
      if (!complete && bytes.size() - i < kLongestUtf8 && bytes[i] >= 0xC2) {
        bool start = true;
        for (std::size_t j = i + 1; j < bytes.size(); ++j)
          start = start && (bytes[j] & 0xC0) == 0x80;
        if (start) return true;
      }
      return false;
    }
    out.push_back(c.value);
    i += c.length;
  }
  return true;
}

}  // namespace

std::string_view repairPageName(std::uint8_t page) {
  switch (page) {
    case kIso8859_1Page:
      return "iso-8859-1";
    case kCp1252Page:
      return "cp1252";
    case kCp437Page:
      return "cp437";
    default:
      return page < kPageCount ? kPageNames[page].names.front() : "?";
  }
}

bool charactersOf(std::uint8_t page, std::span<const std::uint8_t> bytes, bool complete,
                  std::vector<char32_t>& out) {
  out.clear();
  if (page == kUtf8Page) return readUtf8(bytes, complete, out);
  const ByteChart& chart = chartFor(page);
  out.reserve(bytes.size());
  for (const std::uint8_t b : bytes) {
    const char32_t c = b < 0x80 ? b : characterAt(chart, b);
    if (c == 0 && b != 0) return false;
    out.push_back(c);
  }
  return true;
}

bool bytesOf(std::uint8_t page, std::span<const char32_t> characters,
             std::vector<std::uint8_t>& out) {
  out.clear();
  if (page == kUtf8Page) {
    for (const char32_t c : characters) {
      const Sequence s = utf8Sequence(c);
      out.insert(out.end(), s.text.begin(), s.text.begin() + s.length);
    }
    return true;
  }
  // The chart inverted: its characters in order, each with its byte.
  const ByteChart& chart = chartFor(page);
  std::array<std::pair<char32_t, std::uint8_t>, 128> inverse;
  for (unsigned b = 0x80; b < 0x100; ++b) {
    inverse[b - 0x80] = {characterAt(chart, static_cast<std::uint8_t>(b)),
                         static_cast<std::uint8_t>(b)};
  }
  std::sort(inverse.begin(), inverse.end());
  out.reserve(characters.size());
  for (const char32_t c : characters) {
    if (c == 0) return false;
    if (c < 0x80) {
      out.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    const auto at =
        std::lower_bound(inverse.begin(), inverse.end(), std::pair<char32_t, std::uint8_t>{c, 0});
    if (at == inverse.end() || at->first != c) return false;
    out.push_back(at->second);
  }
  return true;
}

}  // namespace tranko::guess
