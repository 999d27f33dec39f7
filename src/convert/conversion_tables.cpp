#include "convert/conversion_tables.h"

#include "codepages/byte_charts.h"
#include "codepages/code_tables.h"
#include "codepages/utf8.h"
#include "codepages/utf8_tables.h"
#include "tex/tex_encoder.h"
#include "tex/tex_sequences.h"

namespace tranko {
namespace {

// UTF-8 input reads its letters and ASCII into the internal codes that the
// TeX decoder makes, so they are written as TeX input's work bytes would be.
Utf8Target buildUtf8Target(std::uint8_t outputPage, const Passes& passes,
                           const LackingRule& lacking) {
  Utf8Target target;
  target.lacking = lacking;
  const PageTables pages = buildPageTables(kTeXPage, outputPage);
  if (outputPage == kUtf8Page) {
    target.kind = OutputKind::Utf8;
    target.byCode = buildUtf8OutputTable(pages, passes);
  } else if (outputPage == kTeXPage) {
    target.kind = OutputKind::TeX;
    target.byCode = buildTeXOutputTable(buildFusedTable(pages, passes));
  } else {
    target.kind = OutputKind::BytePage;
    target.byCode = buildByteOutputTable(buildFusedTable(pages, passes));
    target.chart = ReverseChart(outputPage);
    target.outputLetters = pages.outputLetters;
  }
  // On the UTF-8 paths ASCII (NUL too) and the letters are never counted;
  // what the kernel counts, it counts itself.
  target.byCode.counts = {};
  return target;
}

// The keys of TeX or UTF-8 output from a byte page or TeX that the table
// counts as unconvertible, written as the rule says: a byte page's character
// by the forms TeX has (ASCII and the letters, through the passes), a byte
// without a character as one with no form.
void replaceLacking(SequenceTable& table, std::uint8_t inputPage, std::uint8_t outputPage,
                    const Passes& passes, const LackingRule& lacking) {
  const ByteChart& chart = chartOf(inputPage);
  const auto has = [](char32_t c) { return c < 0x80 || letterOfCharacter(c) != 0; };
  const auto encode = [&](char32_t c) {
    const std::uint8_t code =
        applyPasses(passes, c < 0x80 ? static_cast<std::uint8_t>(c) : letterOfCharacter(c));
    if (outputPage == kTeXPage) return kTeXSequences[code];
    return utf8Sequence(isLetterCode(code) ? letterOf(code).unicode : code);
  };
  for (unsigned key = kChartFirstByte; key < 256; ++key) {
    if (table.counts[key] != kCountUnconvertible) continue;
    const Replacement replacement =
        replacementOf(lacking, chart[key - kChartFirstByte], has, encode);
    table.sequences[key] = replacement.text;
    table.counts[key] = replacement.count;
  }
}

}  // namespace

ConversionTables buildConversionTables(std::uint8_t inputPage, std::uint8_t outputPage,
                                       const Passes& passes, const LackingRule& lacking) {
  ConversionTables tables;
  if (inputPage == kUtf8Page) {
    tables.utf8 = buildUtf8Target(outputPage, passes, lacking);
    return tables;
  }
  const PageTables pages = buildPageTables(inputPage, outputPage);
  if (outputPage == kUtf8Page) {
    tables.sequences = buildUtf8OutputTable(pages, passes);
  } else if (outputPage == kTeXPage) {
    tables.sequences = buildTeXOutputTable(buildFusedTable(pages, passes));
  } else {
    tables.fused = buildFusedTable(pages, passes);
    return tables;
  }
  if (lacking.replaces()) {
    replaceLacking(tables.sequences, inputPage, outputPage, passes, lacking);
    tables.sequences.ascii = asciiMappingOf(tables.sequences);
  }
  return tables;
}

}  // namespace tranko
