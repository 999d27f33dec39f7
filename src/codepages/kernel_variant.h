// Which build of the block kernels a run uses: the portable one, which works
// on every processor, or one for the vector instructions of x86-64.
//
// Every kernel takes the variant as an argument, so that a test can force
// each variant the machine runs in turn; the run takes the best one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tranko {

enum class KernelVariant : std::uint8_t { Portable, Sse2, Avx2 };

// Portable first, then the vector variants this processor runs, best last.
std::span<const KernelVariant> availableKernelVariants();

// The last of the available variants.
KernelVariant bestKernelVariant();

std::string_view nameOf(KernelVariant variant);

}  // namespace tranko
