// The run's side of the converter's input: the input file or standard
// input, read block by block into the converter.
#pragma once

#include "cli/run_settings.h"
#include "run/files.h"
#include "run/run_state.h"

namespace tranko {

// Opens the input the settings name (standard input for "-"); false, with
// the failure set (status 3), when it cannot be opened.
bool openInputFile(const RunSettings& settings, RunState& state, OpenFile& file);

// Reads into the converter's block until it is full or the input ends.
// False, with the failure set (status 6), when a read fails.
bool readBlock(RunState& state, const RunSettings& settings);

}  // namespace tranko
