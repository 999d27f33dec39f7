/*
 * Looks for a chain of misreadings in the first block and, when there is one, gathers the whole
 * text in memory, then puts it back, mended or not, as the run's input through `state.read`.
 */
#include "run/repair_input.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codepages/pages.h"
#include "run/input.h"

namespace tranko {
namespace {

// The input from here on is these bytes, as from a stream.
void readFrom(RunState& state, std::vector<std::uint8_t>&& bytes) {
  auto text = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  // Copying a std::function copies its captures; with the text and the position shared, each copy
  // reads on from the same place.
  auto at = std::make_shared<std::size_t>(0);
  state.read = [text, at](std::span<std::uint8_t> into) -> ssize_t {
    // Once the text is used up, n is 0, which tells the reader of a ReadCall that the input has
    // ended.
    const std::size_t n = std::min(into.size(), text->size() - *at);
    std::memcpy(into.data(), text->data() + *at, n);
    *at += n;
    return static_cast<ssize_t>(n);
  };
  state.streamInput = true;
  state.streamEnded = false;
  state.remaining = 0;
}

}  // namespace

bool takeRepair(const RunSettings& settings, RunState& state, ConverterOptions options,
                std::optional<guess::Repair>& taken) {
  taken.reset();
  Converter& converter = state.converter;
  if (state.moreInput() && !readBlock(state, settings)) return false;
  std::optional<guess::Repair> repair =
      guess::findRepair(converter.heldBytes(), !state.moreInput());
  if (!repair) return true;

  // The chain is undone over the whole text, which is read in whole blocks.
  std::vector<std::uint8_t> text(converter.heldBytes().begin(), converter.heldBytes().end());
  // The held bytes had to be copied out before this, as starting the converter empties it.
  converter.start(options);
  while (state.moreInput()) {
    if (!readBlock(state, settings)) return false;
    text.insert(text.end(), converter.heldBytes().begin(), converter.heldBytes().end());
    converter.start(options);  // emptied for the next block
  }
  std::vector<std::uint8_t> mended;
  if (guess::undoRepair(*repair, text, mended)) {
    options.inputPage = repair->page();
    // An output page the user chose is kept; only the automatic one gives way to the repair's.
    if (options.outputPage == kAutoPage) options.outputPage = repair->written;
    converter.start(options);
    readFrom(state, std::move(mended));
    taken = std::move(repair);
  } else {
    // The input is already read to its end, so the unmended text is replayed from memory too, with
    // the caller's options unchanged.
    converter.start(options);
    readFrom(state, std::move(text));
  }
  return true;
}

}  // namespace tranko
