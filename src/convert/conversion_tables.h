// The tables of a run's kernels, built once from the pages and the options.
#pragma once

#include <cstdint>

#include "codepages/case_passes.h"
#include "codepages/fused_table.h"
#include "codepages/lacking.h"
#include "codepages/sequences.h"
#include "codepages/utf8_conversion.h"

namespace tranko {

struct ConversionTables {
  FusedTable fused;         // byte page output
  SequenceTable sequences;  // TeX or UTF-8 output from a byte page or TeX
  Utf8Target utf8;          // UTF-8 input
};

// Only the tables the page pair uses are filled. With a rule that replaces,
// every character the output page lacks is written as the rule says.
ConversionTables buildConversionTables(std::uint8_t inputPage, std::uint8_t outputPage,
                                       const Passes& passes, const LackingRule& lacking = {});

}  // namespace tranko
