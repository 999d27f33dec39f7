#include "run/block_loop.h"

#include "run/input.h"

namespace tranko {
namespace {

bool stopAsked(RunState& state) {
  return state.stop != nullptr && state.stop->load(std::memory_order_relaxed) &&
         !fail(state, 6, "interrupted");
}

}  // namespace

bool convertInput(const RunSettings& settings, RunState& state, Sink sink) {
  Converter& converter = state.converter;
  if (converter.writeHead(sink) != Progress::Going) return false;
  if (state.moreInput() && !readBlock(state, settings)) return false;
  if (converter.startText(sink) != Progress::Going) return false;
  while (state.moreInput() || converter.pending()) {
    if (stopAsked(state)) return false;
    if (state.moreInput() && !readBlock(state, settings)) return false;
    if (converter.convertBlock(state.moreInput(), sink) != Progress::Going) return false;
  }
  return true;
}

}  // namespace tranko
