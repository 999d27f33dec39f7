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

// Whether the piece comes out of convertLineEnds as it is. Leaves the state
// alone. Every variant gives the same answer.
bool keepsLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                   KernelVariant variant = KernelVariant::Portable);

// Writes the piece into `out` (room for twice its bytes) with every line end
// of the target kind; gives the bytes written.
std::size_t convertLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out, LineEnd target,
                            LineEndState& state);

// The state after a piece, whichever way it was written.
inline LineEndState stateAfter(std::span<const std::uint8_t> text, LineEndState state) {
  return {text.empty() ? state.afterCarriageReturn : text.back() == '\r'};
}

}  // namespace tranko
