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

// Every byte of this chart has no character: the chart of a page that has none
// (the TeX page 0, and UTF-8, which is no byte page).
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
