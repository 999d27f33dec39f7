// The loop of every conversion: read a block into the converter, let it
// convert, hand what it gives to the sink.
#pragma once

#include "cli/run_settings.h"
#include "convert/converter.h"
#include "run/input_thread.h"
#include "run/output_thread.h"
#include "run/run_state.h"

namespace tranko {

// The threads that read the input ahead and write the output behind while
// the run converts.
struct Overlap {
  explicit Overlap(RunState& state) : input(state), output(state) {}
  InputThread input;
  OutputThread output;

  // Whether they pay: a second processor to run them on.
  static bool worthIt() { return OutputThread::worthIt(); }
};

// Takes the opened input through the converter's steps, reading into its
// block as they need it: the preamble goes out before the first read, and
// the first block is filled up again after the start of the text. With
// `overlap`, input longer than a block is converted while those threads read
// and write. False, with the failure set, when a read fails, the sink
// stops, or the run is asked to stop.
bool convertInput(const RunSettings& settings, RunState& state, Sink sink,
                  Overlap* overlap = nullptr);

}  // namespace tranko
