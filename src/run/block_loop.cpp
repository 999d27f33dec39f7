#include "run/block_loop.h"

#include "run/input.h"
#include "run/input_thread.h"
#include "run/output_thread.h"

namespace tranko {
namespace {

bool stopAsked(RunState& state) {
  return state.stop != nullptr && state.stop->load(std::memory_order_relaxed) &&
         !fail(state, 6, "interrupted");
}

}  // namespace

bool convertInput(const RunSettings& settings, RunState& state, Sink sink, Overlap* overlap) {
  Converter& converter = state.converter;
  if (converter.writeHead(sink) != Progress::Going) return false;
  if (state.moreInput() && !readBlock(state, settings)) return false;
  if (converter.startText(sink) != Progress::Going) return false;
  // Input longer than a block is converted while the next block is read and
  // the output is written.
  if (overlap != nullptr && state.moreInput()) {
    if (overlap->input.start()) state.readAhead = &overlap->input;
    if (overlap->output.start()) sink = overlap->output.sink();
  }
  bool going = true;
  while (going && (state.moreInput() || converter.pending())) {
    going = !stopAsked(state) && (!state.moreInput() || readBlock(state, settings)) &&
            converter.convertBlock(state.moreInput(), sink) == Progress::Going;
  }
  if (overlap != nullptr) overlap->input.stop();
  state.readAhead = nullptr;
  // A failed write came before whatever stopped the run since.
  const bool written = overlap == nullptr || overlap->output.finish();
  return going && written;
}

}  // namespace tranko
