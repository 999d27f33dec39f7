// An in-process run state for the block-level tests: buffers reserved, the
// tables of the chosen pages built, and a real file behind the temporary file
// so that what the encoders write can be read back.
#pragma once

#include <cstdio>
#include <string>

#include "cli/run_settings.h"
#include "run/run_state.h"

namespace tranko::testing {

class BlockFixture {
 public:
  BlockFixture(int inputPage, int outputPage);
  ~BlockFixture();

  // Puts bytes into the input buffer as the whole remaining input.
  void setInput(const std::string& bytes);
  // Everything written to the temporary file so far.
  std::string written() const;

  RunState state;
  RunSettings settings;

 private:
  std::FILE* sink_;
};

}  // namespace tranko::testing
