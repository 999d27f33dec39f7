#include "run/block_loop.h"

#include "codepages/pages.h"
#include "run/input.h"
#include "run/input_thread.h"
#include "run/output.h"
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
  // The pages 0 to 6 are written as their blocks come; the others, of input
  // longer than a block, in writes of whole blocks, with the threads or
  // without them, where the output goes to the run's own file.
  const bool gather =
      sink.takesLongPieces && converter.outputPage() > kLastNumberedPage && state.moreInput();
  GatheredOutput gathered;
  // Input longer than a block is converted while the next block is read and
  // the output is written.
  bool threaded = false;
  if (overlap != nullptr && state.moreInput()) {
    if (overlap->input.start()) state.readAhead = &overlap->input;
    threaded = overlap->output.start(gather);
    if (threaded) sink = overlap->output.sink();
  }
  if (gather && !threaded) {
    if (!gathered.start(sink))
      return fail(state, 6, "Not enough memory for the conversion buffers.");
    sink = gathered.sink();
  }
  bool going = true;
  while (going && (state.moreInput() || converter.pending())) {
    going = !stopAsked(state) && (!state.moreInput() || readBlock(state, settings)) &&
            converter.convertBlock(state.moreInput(), sink) == Progress::Going;
  }
  if (overlap != nullptr) overlap->input.stop();
  state.readAhead = nullptr;
  if (gather && !threaded && !gathered.flush()) going = false;
  // A failed write came before whatever stopped the run since.
  const bool written = overlap == nullptr || overlap->output.finish();
  return going && written;
}

}  // namespace tranko
