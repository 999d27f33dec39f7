// The sequence writer in SSE2: thirty-two keys are checked at once, and the
// plain ASCII between two sequences is copied sixteen bytes at a time,
// mapped as the table says, straight from the keys.
#if defined(__x86_64__)

#include <cstring>

#include "codepages/sequences_kernels.h"
#include "codepages/vector_bytes.h"

namespace tranko::sequences {
namespace {

constexpr std::size_t kStep = 32;  // keys checked at once

// Writes the `length` plain keys (fewer than 32) as they map, in one or two
// pieces of sixteen, which may read and write up to sixteen bytes past them.
template <AsciiMapping mapping>
void copyPlain(std::uint8_t* out, const std::uint8_t* keys, std::size_t length) {
  vector::store16(out, vector::mapAscii16<mapping>(vector::load16(keys)));
  if (length > 16)
    vector::store16(out + 16, vector::mapAscii16<mapping>(vector::load16(keys + 16)));
}

template <AsciiMapping mapping>
SequencesWritten writeWith(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt) {
  const std::uint8_t* key = keys.data();
  const std::size_t count = keys.size();
  std::size_t waiting = 0;
  std::uint64_t counts = 0;
  std::size_t i = 0;
  while (i < count && waiting <= flushAt) {
    // A step of keys is taken whole while no flush can fall inside it, and
    // while its last plain piece can be read within the keys.
    if (i + kStep + 16 <= count && waiting + kStep * sizeof(Sequence) <= flushAt) {
      unsigned marked = vector::specialBytes16(vector::load16(key + i)) |
                        vector::specialBytes16(vector::load16(key + i + 16)) << 16;
      std::size_t done = 0;
      while (marked != 0) {
        const std::size_t at = static_cast<std::size_t>(__builtin_ctz(marked));
        marked &= marked - 1;
        copyPlain<mapping>(out + waiting, key + i + done, at - done);
        waiting += at - done;
        writeEntry(table, key[i + at], out, waiting, counts);
        done = at + 1;
      }
      copyPlain<mapping>(out + waiting, key + i + done, kStep - done);
      waiting += kStep - done;
      i += kStep;
      continue;
    }
    writeEntry(table, key[i], out, waiting, counts);
    ++i;
  }
  return {i, waiting, unpackCounts(counts)};
}

}  // namespace

SequencesWritten writeSse2(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt) {
  return withAsciiMapping(table.ascii, [&]<AsciiMapping mapping>() {
    if constexpr (mapping == AsciiMapping::Other) {
      return writePortable(table, keys, out, flushAt);
    } else {
      return writeWith<mapping>(table, keys, out, flushAt);
    }
  });
}

}  // namespace tranko::sequences

#endif
