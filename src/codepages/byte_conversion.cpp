/*
 * Converts a block between byte pages by table lookup, with the work buffer of RunState holding
 * internal codes in between. decodeBlock fills that buffer and records where the block began and
 * how long it is; encodeBlock relies on both and then empties it. Passes that keep one code per
 * byte can run between the two.
 */
#include "codepages/byte_conversion.h"

#include "run/output.h"

namespace tranko {

void decodeBlock(RunState& state) {
  const std::uint8_t* in = state.input.get();
  std::uint8_t* work = state.work.get();
  // position must not be past fill, or the unsigned difference wraps to a huge count.
  const std::size_t count = state.fill - state.position;
  for (std::size_t i = 0; i < count; ++i) work[i] = state.decode[in[state.position + i]];
  // Must be saved before position moves on: encodeBlock finds the original bytes through it.
  state.blockStart = state.position;
  state.workCount = count;
  state.position = state.fill;
}

bool encodeBlock(RunState& state, const RunSettings& settings) {
  const std::uint8_t* work = state.work.get();
  // raw[i] must belong to work[i]. That holds for input decoded byte by byte; for a TeX input the
  // work byte itself is the fallback.
  const std::uint8_t* raw =
      settings.inputPage == kTeXPage ? work : state.input.get() + state.blockStart;
  std::uint8_t* out = state.output.get();
  std::uint64_t nonAlphabet = 0;
  std::uint64_t collisions = 0;
  for (std::size_t i = 0; i < state.workCount; ++i) {
    std::uint8_t b = state.encode[work[i]];
    // 0 means no letter: byte 200 without a letter decodes to 0, encodes to 0 and comes out as 200
    // again. A NUL takes this path too and is counted.
    if (b == 0) {
      b = raw[i];
      ++nonAlphabet;
      collisions += state.outputLetters[b];
    }
    out[i] = b;
  }
  state.nonAlphabetCount += nonAlphabet;
  state.collisionCount += collisions;
  const std::size_t count = state.workCount;
  // Cleared before the write, so the block counts as used up even when writeOutput fails.
  state.workCount = 0;
  return writeOutput(state, count);
}

}  // namespace tranko
