#include "run/block_loop.h"

#include "run/input.h"
#include "run/output_thread.h"

namespace tranko {
namespace {

bool stopAsked(RunState& state) {
  return state.stop != nullptr && state.stop->load(std::memory_order_relaxed) &&
         !fail(state, 6, "interrupted");
}

}  // namespace

bool convertInput(const RunSettings& settings, RunState& state, Sink sink, OutputThread* overlap) {
  Converter& converter = state.converter;
  if (converter.writeHead(sink) != Progress::Going) return false;
  if (state.moreInput() && !readBlock(state, settings)) return false;
  if (converter.startText(sink) != Progress::Going) return false;
  // Input longer than a block is converted while the output is written.
  if (overlap != nullptr && state.moreInput() && overlap->start()) sink = overlap->sink();
  bool going = true;
  while (going && (state.moreInput() || converter.pending())) {
    going = !stopAsked(state) && (!state.moreInput() || readBlock(state, settings)) &&
            converter.convertBlock(state.moreInput(), sink) == Progress::Going;
  }
  // A failed write came before whatever stopped the run since.
  const bool written = overlap == nullptr || overlap->finish();
  return going && written;
}

}  // namespace tranko
