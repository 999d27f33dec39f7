// The program entry: the only place that ends the process.
#include <signal.h>

#include <iostream>

#include "run/conversion.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early ends the run through a failed write,
  // with status 6, instead of a signal.
  ::signal(SIGPIPE, SIG_IGN);
  const tranko::Arguments args(argv + 1, argv + argc);
  const int status = tranko::run(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
