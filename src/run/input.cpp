/*
 * Opens a run's input and fills the converter's blocks from it. openInputFile must come first: it
 * leaves in the state the descriptor, the size and whether the input is a stream, and readBlock
 * picks its way of reading by them. Each way fills the room the converter offers and commits the
 * number of bytes that came. A file ends when `remaining` reaches 0, a stream when `streamEnded`
 * is set.
 */
#include "run/input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/shown_name.h"
#include "run/input_thread.h"

namespace tranko {
namespace {

bool readFailure(RunState& state, const RunSettings& settings, int error) {
  return fail(state, 6,
              "Cannot read input file " + shownName(settings.inputName) + ": " + reasonText(error));
}

// A stream gives what it has: it is read until the block is full or it ends,
// so that a block never depends on how the stream delivers its bytes.
bool readFromStream(RunState& state, const RunSettings& settings, std::span<std::uint8_t> room) {
  std::size_t got = 0;
  while (got < room.size()) {
    const std::span<std::uint8_t> free = room.subspan(got);
    const ssize_t n =
        state.read ? state.read(free) : ::read(state.inputFile, free.data(), free.size());
    // A signal came before any byte did; nothing is lost by reading again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The bytes that came before the failure still count as input.
      state.converter.commit(got);
      return readFailure(state, settings, errno);
    }
    // Zero bytes mean the end, not a pause. A pipe that gives 3000 bytes, then 1000, then 0 makes
    // one block of 4000 if the room is larger.
    if (n == 0) {
      state.streamEnded = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  state.converter.commit(got);
  return true;
}

// The input read ahead by a thread: the same bytes as the reads would give.
bool takeReadAhead(RunState& state, const RunSettings& settings, std::span<std::uint8_t> room) {
  if (!state.streamInput) {
    // A file is asked for no more than its size still promises: with 10 bytes remaining and room
    // for 4096, the span shrinks to 10 and `remaining` becomes 0.
    room =
        room.first(static_cast<std::size_t>(std::min<std::uint64_t>(room.size(), state.remaining)));
    state.remaining -= room.size();
  }
  std::size_t got = 0;
  bool ended = false;
  // `got` is valid even when an error comes back, so it is committed before the error is looked
  // at.
  const int error = state.readAhead->take(room, got, ended);
  state.converter.commit(got);
  if (error != 0) return readFailure(state, settings, error);
  // For a file the end mark is ignored, since `remaining` already tells it.
  if (ended && state.streamInput) state.streamEnded = true;
  return true;
}

}  // namespace

bool openInputFile(const RunSettings& settings, RunState& state, OpenFile& file) {
  const int error = settings.inputIsStream() ? openStandardStream(STDIN_FILENO, file)
                                             : openInput(settings.inputName, file);
  if (error != 0) {
    return fail(
        state, 3,
        "Cannot open input file " + shownName(settings.inputName) + ": " + reasonText(error));
  }
  state.inputFile = file.fd;
  state.remaining = file.size;
  state.streamInput = settings.inputIsStream();
  state.streamEnded = false;
  return true;
}

bool readBlock(RunState& state, const RunSettings& settings) {
  const std::span<std::uint8_t> room = state.converter.space();
  if (state.readAhead != nullptr) return takeReadAhead(state, settings, room);
  if (state.streamInput) return readFromStream(state, settings, room);
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(room.size(), state.remaining));
  state.remaining -= n;
  // On an error nothing of this block is committed.
  const int error = readFully(state.inputFile, room.data(), n);
  if (error != 0) return readFailure(state, settings, error);
  state.converter.commit(n);
  return true;
}

}  // namespace tranko
