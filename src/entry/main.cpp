// The program entry: the only place that ends the process.
#include <signal.h>

#include <iostream>
#include <new>
#include <system_error>

#include "cli/usage.h"
#include "entry/program.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early ends the run through a failed write,
  // with status 6, instead of a signal.
  ::signal(SIGPIPE, SIG_IGN);
  const tranko::Arguments args(argv + 1, argv + argc);
  int signal = 0;
  int status = 0;
  try {
    status = tranko::run(args, std::cout, std::cerr, signal);
  } catch (const std::system_error& error) {
    // A thread the run needs could not be started (too many processes or
    // threads on the machine): it ends before any file is touched.
    std::cerr << "Cannot start a thread: " << error.what() << "." << tranko::kLineEnd;
    return 6;
  } catch (const std::bad_alloc&) {
    std::cerr << "Not enough memory." << tranko::kLineEnd;
    return 6;
  }
  if (signal != 0) {
    // An interrupted archive run has cleaned up and said what it did; it ends
    // as the signal would have ended it.
    std::cout.flush();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return status;
  }
  // What went to standard output (the help, say) must have arrived.
  if (!std::cout.flush() && status == 0) {
    std::cerr << "Cannot write standard output." << tranko::kLineEnd;
    return 6;
  }
  return status;
}
