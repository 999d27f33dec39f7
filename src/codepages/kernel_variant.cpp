#include "codepages/kernel_variant.h"

#include <array>
#include <cstddef>

namespace tranko {
namespace {

struct Variants {
  std::array<KernelVariant, 3> list{KernelVariant::Portable};
  std::size_t count = 1;
};

Variants findVariants() {
  Variants found;
#if defined(__x86_64__)
  // Every x86-64 processor has SSE2; AVX2 is asked of the processor.
  found.list[found.count++] = KernelVariant::Sse2;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) found.list[found.count++] = KernelVariant::Avx2;
#endif
  return found;
}

}  // namespace

std::span<const KernelVariant> availableKernelVariants() {
  // What the processor has does not change while the program runs.
  static const Variants variants = findVariants();
  return {variants.list.data(), variants.count};
}

KernelVariant bestKernelVariant() {
  return availableKernelVariants().back();
}

std::string_view nameOf(KernelVariant variant) {
  switch (variant) {
    case KernelVariant::Portable:
      return "portable";
    case KernelVariant::Sse2:
      return "sse2";
    case KernelVariant::Avx2:
      return "avx2";
  }
  return "unknown";
}

}  // namespace tranko
