#include "codepages/fused_table.h"

namespace tranko {

FusedTable buildFusedTable(const PageTables& pages, const Passes& passes) {
  const bool texInput = pages.inputPage == kTeXPage;
  const bool texOutput = pages.outputPage == kTeXPage;
  FusedTable table;
  for (unsigned key = 0; key < 256; ++key) {
    const auto raw = static_cast<std::uint8_t>(key);
    const std::uint8_t code = applyPasses(passes, texInput ? raw : pages.decode[raw]);
    // What a character without an equivalent is passed through as: the raw
    // byte of a byte page, or the work byte as the passes left it.
    const std::uint8_t passed = texInput ? code : raw;
    std::uint64_t counts = 0;
    std::uint8_t output;
    if (texOutput) {
      output = code == 0 ? passed : code;
      if (code == 0 && !texInput && raw > 127) counts = kCountUnconvertible;
    } else {
      output = pages.encode[code];
      if (output == 0) {
        output = passed;
        counts = kCountNonAlphabet + (pages.outputLetters[passed] ? kCountCollision : 0);
      }
    }
    table.output[key] = output;
    table.counts[key] = counts;
  }
  table.ascii = findAsciiMapping(
      [&](unsigned key) { return table.counts[key] == 0 ? int{table.output[key]} : -1; });
  return table;
}

}  // namespace tranko
