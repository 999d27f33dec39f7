// The conversion kernel for UTF-8 input: the letters, precomposed or
// decomposed, and ASCII through the table of the output page; every other
// character by the output page's chart; malformed bytes passed through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/fused_table.h"
#include "codepages/kernel_variant.h"
#include "codepages/lacking.h"
#include "codepages/sequences.h"
#include "codepages/utf8_tables.h"

namespace tranko {

enum class OutputKind : std::uint8_t { BytePage, TeX, Utf8 };

struct Utf8Target {
  // For the internal code of each letter and ASCII character (keyed as the
  // work bytes of TeX input are), what the output page writes after the passes.
  SequenceTable byCode;
  OutputKind kind = OutputKind::Utf8;
  ReverseChart chart;         // a byte page's bytes of the other characters
  ByteTable outputLetters{};  // 1 at the letter bytes of a byte page
  LackingRule lacking;        // for a character the page has not
};

// What a character the output page lacks is written as under the target's
// rule, and its packed count.
Replacement replacementIn(const Utf8Target& target, char32_t character);

// How far one call got.
struct Utf8Converted {
  std::size_t position = 0;  // the first input byte not converted
  std::size_t produced = 0;  // bytes put into the output
  CharacterCounts counts;
};

// Converts the input from the position into `out`, from its start. Stops at
// the end of the input or right after the character that puts more than
// `flushAt` bytes into `out` (`out` has room for flushAt + 16 bytes). While
// more input is to come, the last kLongestUtf8 - 1 bytes are left for the
// next call with what follows, so that no character and no letter with its
// combining mark is cut. Every variant stops at the same place and gives the
// same bytes and counts.
Utf8Converted convertFromUtf8(const Utf8Target& target, std::span<const std::uint8_t> input,
                              std::size_t position, bool moreInput, std::span<std::uint8_t> out,
                              std::size_t flushAt, KernelVariant variant);

}  // namespace tranko
