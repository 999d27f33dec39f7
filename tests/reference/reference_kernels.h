// The plain block functions, one step of the conversion each, as a reader
// would write them: the decoder, the three passes and the two encoders. They
// are the reference the program's fused kernels are compared with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/run_settings.h"
#include "codepages/code_tables.h"
#include "codepages/fused_table.h"

namespace tranko::reference {

// Page bytes to internal code, one table lookup each.
void decodeBlock(const ByteTable& decode, std::span<const std::uint8_t> input, std::uint8_t* work);

void upperPass(std::span<std::uint8_t> work);
void lowerPass(std::span<std::uint8_t> work);
void alphabetPass(std::span<std::uint8_t> work);

// Internal code to the output page, one byte for each. A character without a
// letter code there is passed through as its raw byte (the input byte behind
// the work byte; for TeX input the work byte itself), counted, and counted as
// a collision when it reads as a letter of the output page.
CharacterCounts encodeBlock(const PageTables& pages, std::span<const std::uint8_t> work,
                            const std::uint8_t* raw, std::uint8_t* out);

// Internal code to TeX sequences, appended to `out`. With a byte input page, a
// character without an equivalent is looked up as its raw byte and, above
// 127, counted as unconvertible.
CharacterCounts encodeTeXBlock(const PageTables& pages, std::span<const std::uint8_t> work,
                               const std::uint8_t* raw, std::string& out);

struct Conversion {
  std::string output;
  CharacterCounts counts;
};

// A whole conversion in memory, in blocks as a run reads them: the preamble,
// its search, then for each block the decoder, the passes and the encoder
// above, one after another. Where UTF-8 is a side, the text is turned into
// characters first, then the passes, then the characters into the output page.
Conversion convert(const RunSettings& settings, std::string_view input);

}  // namespace tranko::reference
