// The byte-page kernel in SSE2, which has no byte shuffle: sixteen bytes are
// checked and copied at once, and the bytes that are not plain ASCII are
// looked up one by one.
#if defined(__x86_64__)

#include "codepages/fused_conversion_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::fused {
namespace {

template <AsciiMapping mapping>
std::uint64_t translateWith(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count) {
  std::uint64_t counts = 0;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = vector::load16(keys + i);
    vector::store16(out + i, vector::mapAscii16<mapping>(v));
    for (unsigned marked = vector::specialBytes16(v); marked != 0; marked &= marked - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(marked));
      out[at] = table.output[keys[at]];
      counts += table.counts[keys[at]];
    }
  }
  return counts + translatePortable(table, keys + i, out + i, count - i);
}

}  // namespace

std::uint64_t translateSse2(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                            std::size_t count) {
  return withAsciiMapping(table.ascii, [&]<AsciiMapping mapping>() {
    return translateWith<mapping>(table, keys, out, count);
  });
}

}  // namespace tranko::fused

#endif
