/*
 * Rewrites the work buffer in place through one lookup table per pass. The tables are indexed by
 * internal code, so the passes belong after decoding and before encoding.
 */
#include "codepages/case_passes.h"

namespace tranko {
namespace {

void applyTable(RunState& state, const ByteTable& table) {
  std::uint8_t* work = state.work.get();
  for (std::size_t i = 0; i < state.workCount; ++i) work[i] = table[work[i]];
}

}  // namespace

// Run after each other, the later of upperPass and lowerPass wins; that the two options cancel out
// is decided in applyPasses, not here.
void upperPass(RunState& state) {
  applyTable(state, kUpperTable);
}
void lowerPass(RunState& state) {
  applyTable(state, kLowerTable);
}
void alphabetPass(RunState& state) {
  applyTable(state, kAlphabetTable);
}

}  // namespace tranko
