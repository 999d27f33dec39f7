/*
 * Builds a sequence table from a fused table by replacing each key's output code with that code's
 * TeX sequence; the ASCII mapping is computed last, since it reads the filled table.
 */
#include "tex/tex_encoder.h"

#include "tex/tex_sequences.h"

namespace tranko {

SequenceTable buildTeXOutputTable(const FusedTable& fused) {
  SequenceTable table;
  for (unsigned key = 0; key < 256; ++key) {
    table.sequences[key] = kTeXSequences[fused.output[key]];
    table.counts[key] = fused.counts[key];
  }
  table.ascii = asciiMappingOf(table);
  return table;
}

}  // namespace tranko
