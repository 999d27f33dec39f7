// Which characters made each count of a conversion, and where the first of
// them is: for -v. A slow pass of its own over the bytes each block
// consumed, against the tables the kernels used, so that the kernels keep
// no positions; it runs only when asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/fused_table.h"
#include "codepages/utf8_conversion.h"

namespace tranko {

// The kinds of problem, in the order the run reports them. A malformed
// UTF-8 byte is counted by the kernels as non-alphabet (unconvertible into
// TeX) but is named apart here.
enum class ProblemKind : std::uint8_t {
  NonAlphabet,
  Transliterated,
  Filled,
  Collision,
  Unconvertible,
  Malformed,
};
inline constexpr std::size_t kProblemKinds = 6;
inline constexpr std::size_t kExamplesPerKind = 5;

// Lines and columns from 1; CR LF, CR and LF each end a line.
struct TextPosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

struct ProblemCharacter {
  char32_t character = 0;  // the character, 0 when unknown (a byte without one)
  std::uint32_t byte = 0;  // the byte, for byte-page, TeX and malformed input
  bool isByte = false;     // named by its byte rather than by its code point

  bool operator==(const ProblemCharacter&) const = default;
};

struct ProblemRecord {
  std::uint64_t count = 0;
  TextPosition first;
  std::array<ProblemCharacter, kExamplesPerKind> examples{};
  std::uint8_t exampleCount = 0;
  bool moreExamples = false;  // a further distinct character was seen
};

class ProblemFinder {
 public:
  // `chart` names the bytes of a byte input page (kNoChart otherwise).
  void start(const ByteChart& chart);

  // Input that is no text of the conversion (a byte order mark is not even
  // that): only the position moves.
  void skip(std::span<const std::uint8_t> bytes);

  // Bytes of a byte page, or of TeX input, read by the kernels as the keys
  // of `counts`; with `rawHigh` set, a byte above 127 is keyed as it.
  void findInKeys(std::span<const std::uint8_t> bytes, const std::array<std::uint64_t, 256>& counts,
                  std::uint8_t rawHigh);

  // UTF-8 input from `from` to `to` of the block, read as the UTF-8 kernel reads it.
  void findInUtf8(const Utf8Target& target, std::span<const std::uint8_t> block, std::size_t from,
                  std::size_t to);

  const ProblemRecord& record(ProblemKind kind) const {
    return records_[static_cast<std::size_t>(kind)];
  }
  // What the kernels count for the same input.
  const CharacterCounts& counts() const { return counts_; }

 private:
  void note(ProblemKind kind, ProblemCharacter character);
  void noteCounts(std::uint64_t packed, ProblemCharacter character);
  void advance(std::uint8_t byte);

  std::array<ProblemRecord, kProblemKinds> records_{};
  CharacterCounts counts_;
  TextPosition position_;
  bool afterCarriageReturn_ = false;
  const ByteChart* chart_ = nullptr;
};

}  // namespace tranko
