// The program's ways of working, chosen by the command line: the help, the
// version, the guess listing, one file, or an archive of many.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace tranko {

// The whole program for these arguments; gives the exit status. Messages go
// to `standardOutput`, or to `standardError` when the converted text goes to
// standard output. When an archive run was stopped by a signal, `signal` is
// that signal, which the process is to end by.
int run(const Arguments& args, std::ostream& standardOutput, std::ostream& standardError,
        int& signal);

}  // namespace tranko
