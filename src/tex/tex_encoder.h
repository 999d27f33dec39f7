// Output page 0: characters written as ASCII with TeX sequences.
#pragma once

#include "codepages/fused_table.h"
#include "codepages/sequences.h"

namespace tranko {

// What the sequence writer needs for TeX output: for each key byte, the TeX
// sequence of the code the fused table gives it, with the table's counts.
SequenceTable buildTeXOutputTable(const FusedTable& fused);

}  // namespace tranko
