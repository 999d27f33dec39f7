// The main sequence of the program: parse, convert block by block, put the
// result in place or keep it under the temporary name, report, give a status.
#pragma once

#include <ostream>

#include "cli/run_settings.h"
#include "codepages/fused_table.h"
#include "run/run_state.h"

namespace tranko {

// Prints the warning and error blocks of the summary; gives 0, 5 or 6.
// The last line says where the result is: kept under the temporary name, or
// already gone to standard output.
int reportCounts(const CharacterCounts& counts, std::uint8_t outputPage, bool toStandardOutput,
                 std::ostream& out);

// Converts the file the settings name; messages go to `out`. Gives the status.
int convertFile(const RunSettings& settings, RunState& state, std::ostream& out);

}  // namespace tranko
