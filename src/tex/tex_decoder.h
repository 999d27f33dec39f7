// Input page 0: TeX accent commands back into letters.
#pragma once

#include "run/run_state.h"

namespace tranko {

// Decodes the input buffer from the position into the work buffer: accent
// commands that stand for one of the 44 letters become its internal code,
// everything else is copied byte for byte.
//
// While more of the file is to be read, no construct is read across the end
// of the buffer: the block ends before its backslash and the bytes from there
// on are decoded with the next block, so that the result never depends on
// where a block happens to end.
void decodeTeXBlock(RunState& state);

}  // namespace tranko
