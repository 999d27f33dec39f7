#include "codepages/code_tables.h"

namespace tranko {

// Each page places every letter at its own byte above 127, so the decode table
// is an exact inverse of the encode table on the letters.
static_assert([] {
  for (std::uint8_t page = kFirstPage; page <= kLastBytePage; ++page) {
    const ByteTable decode = buildDecodeTable(page);
    const ByteTable encode = buildEncodeTable(page);
    for (std::size_t i = 0; i < kLetterCount; ++i) {
      if (pageLetterByte(i, page) < 128 || decode[encode[letterCode(i)]] != letterCode(i))
        return false;
    }
  }
  return true;
}());

}  // namespace tranko
