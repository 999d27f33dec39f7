/*
 * Fills 256-entry tables that give, for each key byte, the bytes to write and their count, and
 * turns a page's chart round for lookup by character. The builders fold decoding and passes into
 * the entries, so a kernel needs one lookup per key. The reverse chart is sorted once on
 * construction and then only searched.
 */
#include "codepages/utf8_tables.h"

#include <algorithm>

#include "codepages/byte_charts.h"
#include "codepages/utf8.h"

namespace tranko {

SequenceTable buildUtf8OutputTable(const PageTables& pages, const Passes& passes) {
  const bool texInput = pages.inputPage == kTeXPage;
  const ByteChart& chart = chartOf(pages.inputPage);
  SequenceTable table;
  for (unsigned key = 0; key < 256; ++key) {
    const auto raw = static_cast<std::uint8_t>(key);
    // A TeX work byte is an internal code already; only a byte page's raw byte needs decoding.
    const std::uint8_t decoded = texInput ? raw : pages.decode[raw];
    char32_t character = 0;
    if (raw < 128 || isLetterCode(decoded)) {
      const std::uint8_t code = applyPasses(passes, decoded);
      character = isLetterCode(code) ? letterOf(code).unicode : code;
    } else if (!texInput) {
      // Keys below 128 took the branch above, so the index starts at the chart's first byte; the
      // passes do not touch these characters.
      character = chart[raw - kChartFirstByte];
    }
    // Key 0 is exempt because NUL's own character is 0, which otherwise means none.
    if (character == 0 && raw != 0) {
      table.sequences[key] = utf8Sequence(kReplacementCharacter);
      table.counts[key] = kCountUnconvertible;
    } else {
      table.sequences[key] = utf8Sequence(character);
    }
  }
  table.ascii = asciiMappingOf(table);
  return table;
}

SequenceTable buildByteOutputTable(const FusedTable& fused) {
  SequenceTable table;
  for (unsigned key = 0; key < 256; ++key) {
    table.sequences[key].text[0] = static_cast<char>(fused.output[key]);
    table.sequences[key].length = 1;
    table.counts[key] = fused.counts[key];
  }
  table.ascii = fused.ascii;
  return table;
}

ReverseChart::ReverseChart(std::uint8_t page) {
  const ByteChart& chart = chartOf(page);
  for (std::size_t i = 0; i < chart.size(); ++i) {
    if (chart[i] != 0) {
      entries_[count_++] = {chart[i], static_cast<std::uint8_t>(kChartFirstByte + i)};
    }
  }
  // Only the filled entries are sorted; the zeroed rest would break the order that byteOf searches
  // by.
  std::sort(entries_.begin(), entries_.begin() + count_,
            [](const Entry& a, const Entry& b) { return a.character < b.character; });
}

std::uint8_t ReverseChart::byteOf(char32_t character) const {
  const auto end = entries_.begin() + count_;
  const auto found = std::lower_bound(
      entries_.begin(), end, character,
      [](const Entry& entry, char32_t wanted) { return entry.character < wanted; });
  // The search gives the first entry not below the character, perhaps a greater one, hence the
  // equality test.
  return found != end && found->character == character ? found->byte : 0;
}

}  // namespace tranko
