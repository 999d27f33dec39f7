#include "codepages/sequences.h"

#include <cassert>
#include <cstring>

#include "codepages/sequences_kernels.h"
#include "codepages/word_bytes.h"

namespace tranko {
namespace sequences {
namespace {

template <AsciiMapping mapping>
SequencesWritten writeWith(const SequenceTable& table, std::span<const std::uint8_t> keys,
                           std::uint8_t* out, std::size_t flushAt) {
  const std::uint8_t* key = keys.data();
  const std::size_t count = keys.size();
  std::size_t waiting = 0;
  std::uint64_t counts = 0;
  std::size_t i = 0;
  while (i < count && waiting <= flushAt) {
    // A word of keys is taken whole while no flush can fall inside it.
    if (mapping != AsciiMapping::Other && i + 8 <= count &&
        waiting + 8 * sizeof(Sequence) <= flushAt) {
      // The whole word at once: its ASCII bytes from the mapped word, shifted
      // into place after each sequence, the others by their entries.
      const std::uint64_t word = loadWord(key + i);
      std::uint64_t marked = specialBytesOf(word);
      std::uint64_t mapped = mapAsciiWord(word & kEveryByteLow7, mapping);
      std::size_t done = 0;
      while (marked != 0) {
        const std::size_t at = takeMarkedByte(marked);
        storeWord(out + waiting, mapped);
        waiting += at - done;
        writeEntry(table, key[i + at], out, waiting, counts);
        mapped = dropFirstBytes(mapped, at + 1 - done);
        done = at + 1;
      }
      storeWord(out + waiting, mapped);
      waiting += 8 - done;
      i += 8;
      continue;
    }
    writeEntry(table, key[i], out, waiting, counts);
    ++i;
  }
  return {i, waiting, unpackCounts(counts)};
}

}  // namespace

SequencesWritten writePortable(const SequenceTable& table, std::span<const std::uint8_t> keys,
                               std::uint8_t* out, std::size_t flushAt) {
  return withAsciiMapping(table.ascii, [&]<AsciiMapping mapping>() {
    return writeWith<mapping>(table, keys, out, flushAt);
  });
}

}  // namespace sequences

AsciiMapping asciiMappingOf(const SequenceTable& table) {
  return findAsciiMapping([&](unsigned key) {
    const Sequence& sequence = table.sequences[key];
    const bool single = table.counts[key] == 0 && sequence.length == 1;
    return single ? int{static_cast<std::uint8_t>(sequence.text[0])} : -1;
  });
}

SequencesWritten writeSequences(const SequenceTable& table, std::span<const std::uint8_t> keys,
                                std::span<std::uint8_t> out, std::size_t flushAt,
                                KernelVariant variant) {
  // A call takes no more keys than a packed count can hold (a key written as
  // an empty fill text gives no byte, so the flush alone does not bound them).
  assert(out.size() >= flushAt + sizeof(Sequence));
  if (keys.size() > kMostBytesPerCount) keys = keys.first(kMostBytesPerCount);
  switch (variant) {
    case KernelVariant::Portable:
      break;
#if defined(__x86_64__)
    case KernelVariant::Sse2:
      return sequences::writeSse2(table, keys, out.data(), flushAt);
    // AVX2 writes keys of two bytes (letters in UTF-8) thirty-two at a time.
    case KernelVariant::Avx2:
      return sequences::writeAvx2(table, keys, out.data(), flushAt);
#else
    default:
      break;
#endif
  }
  return sequences::writePortable(table, keys, out.data(), flushAt);
}

}  // namespace tranko
