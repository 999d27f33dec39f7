// The program entry: the only place that ends the process.
#include <iostream>

#include "run/conversion.h"

int main(int argc, char** argv) {
  const tranko::Arguments args(argv + 1, argv + argc);
  const int status = tranko::run(args, std::cout);
  std::cout.flush();
  return status;
}
