// The charts of all byte pages, and the lookup of a page's chart.
#pragma once

#include <cstdint>

#include "codepages/charts/chart.h"
#include "codepages/charts/cork.h"
#include "codepages/charts/cp1250.h"
#include "codepages/charts/ibm852_variant.h"
#include "codepages/charts/iso8859_2.h"
#include "codepages/charts/kamenicky.h"
#include "codepages/charts/koi8_cs.h"
#include "codepages/charts/macce.h"
#include "codepages/charts/pc_latin2.h"

namespace tranko {

// Internal identifiers of the two pages beyond 1 to 6. They number the charts
// only; which page names the command line accepts is decided elsewhere.
inline constexpr std::uint8_t kCp1250Page = 7;
inline constexpr std::uint8_t kMacCePage = 8;
inline constexpr std::uint8_t kLastChartPage = kMacCePage;

// Every byte of this chart has no character: the chart of a page that has none
// (the TeX page 0, or a number past kLastChartPage).
inline constexpr ByteChart kNoChart{};

constexpr const ByteChart& chartOf(std::uint8_t page) {
  switch (page) {
    case 1:
      return kChartKamenicky;
    case 2:
      return kChartPcLatin2;
    case 3:
      return kChartIso8859_2;
    case 4:
      return kChartKoi8Cs;
    case 5:
      return kChartIbm852Variant;
    case 6:
      return kChartCork;
    case kCp1250Page:
      return kChartCp1250;
    case kMacCePage:
      return kChartMacCe;
    default:
      return kNoChart;
  }
}

}  // namespace tranko
