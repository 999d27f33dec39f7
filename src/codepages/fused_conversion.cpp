#include "codepages/fused_conversion.h"

namespace tranko {

std::uint64_t translateBytes(const FusedTable& table, const std::uint8_t* keys, std::uint8_t* out,
                             std::size_t count) {
  std::uint64_t counts = 0;
  std::size_t i = 0;
  if (table.asciiUnchanged) {
    // Most of a text is ASCII: copy each word and look up only its other bytes.
    for (; i + 8 <= count; i += 8) {
      const std::uint64_t word = loadWord(keys + i);
      std::memcpy(out + i, &word, sizeof word);
      for (std::uint64_t marked = specialBytesOf(word); marked != 0;) {
        const std::size_t at = i + takeMarkedByte(marked);
        out[at] = table.output[keys[at]];
        counts += table.counts[keys[at]];
      }
    }
  }
  for (; i < count; ++i) {
    out[i] = table.output[keys[i]];
    counts += table.counts[keys[i]];
  }
  return counts;
}

}  // namespace tranko
