// Line ends written as one kind: CR LF, CR alone and LF alone in the text
// all become the kind asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/kernel_variant.h"

namespace tranko {

enum class LineEnd : std::uint8_t { Kept, Lf, CrLf, Cr };

// What is carried from one piece of text to the next: a CR at the end of one
// piece and an LF at the start of the next are one line end.
struct LineEndState {
  bool afterCarriageReturn = false;
};

// Writes the piece into `out` (room for twice its bytes) with every line end
// of the target kind; gives the bytes written.
std::size_t convertLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out, LineEnd target,
                            LineEndState& state);

// Whether the piece comes out of writeLineEnds as it is. Leaves the state
// alone. Every variant gives the same answer.
bool keepsLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                   KernelVariant variant = KernelVariant::Portable);

struct LineEndsWritten {
  std::size_t consumed = 0;  // bytes of the piece taken
  std::size_t produced = 0;  // bytes written
};

// Writes as much of the piece as fits in the `capacity` bytes at `out` (at
// least 2), with every line end of the target kind, and gives how much that
// was; the rest is for the next call. The bytes for any split of a text are
// those of convertLineEnds on the whole, and every variant gives the same.
LineEndsWritten writeLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out,
                              std::size_t capacity, LineEnd target, LineEndState& state,
                              KernelVariant variant = KernelVariant::Portable);

// The state after a piece, whichever way it was written.
inline LineEndState stateAfter(std::span<const std::uint8_t> text, LineEndState state) {
  return {text.empty() ? state.afterCarriageReturn : text.back() == '\r'};
}

}  // namespace tranko
