#include "convert/conversion_tables.h"

#include "codepages/code_tables.h"
#include "codepages/utf8_tables.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

// UTF-8 input reads its letters and ASCII into the internal codes that the
// TeX decoder makes, so they are written as TeX input's work bytes would be.
Utf8Target buildUtf8Target(std::uint8_t outputPage, const Passes& passes) {
  Utf8Target target;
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

}  // namespace

ConversionTables buildConversionTables(std::uint8_t inputPage, std::uint8_t outputPage,
                                       const Passes& passes) {
  ConversionTables tables;
  if (inputPage == kUtf8Page) {
    tables.utf8 = buildUtf8Target(outputPage, passes);
    return tables;
  }
  const PageTables pages = buildPageTables(inputPage, outputPage);
  if (outputPage == kUtf8Page) {
    tables.sequences = buildUtf8OutputTable(pages, passes);
  } else if (outputPage == kTeXPage) {
    tables.sequences = buildTeXOutputTable(buildFusedTable(pages, passes));
  } else {
    tables.fused = buildFusedTable(pages, passes);
  }
  return tables;
}

}  // namespace tranko
