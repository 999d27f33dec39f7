// Which characters made each count of a conversion, and where the first of
// them is: for -v. A slow pass of its own over the bytes each block
// consumed, against the tables the kernels used, so that the kernels keep
// no positions; it runs only when asked for. Into LaTeX it also counts what
// the LaTeX writer counts for each character the kernels pass to it; from
// LaTeX it reads the characters the LaTeX reader made, at the places of the
// source they came from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codepages/fused_table.h"
#include "codepages/lacking.h"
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

// Indexed by ProblemKind.
using ProblemRecords = std::array<ProblemRecord, kProblemKinds>;

class ProblemFinder {
 public:
  // `chart` names the bytes of a byte input page (kNoChart otherwise). With
  // `latexOutput` the kernels write UTF-8 that the LaTeX writer, under the
  // rule, writes on.
  void start(const ByteChart& chart, bool latexOutput = false, const LackingRule& lacking = {});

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

  // LaTeX source from `from` to `to` of the block, which the LaTeX reader
  // read into `text`; `sources` gives for each byte of the text the index in
  // the block of the source it came from.
  void findInLatex(const Utf8Target& target, std::span<const std::uint8_t> block, std::size_t from,
                   std::size_t to, std::span<const std::uint8_t> text,
                   const std::uint32_t* sources);

  const ProblemRecords& records() const { return records_; }
  const ProblemRecord& record(ProblemKind kind) const {
    return records_[static_cast<std::size_t>(kind)];
  }
  // What the kernels count for the same input.
  const CharacterCounts& counts() const { return counts_; }

 private:
  void note(ProblemKind kind, ProblemCharacter character);
  void noteCounts(std::uint64_t packed, ProblemCharacter character);
  void noteCounts(const CharacterCounts& counts, ProblemCharacter character);
  // What the LaTeX writer counts for a character the kernels passed uncounted.
  void noteWritten(ProblemCharacter character);
  void advance(std::uint8_t byte);
  // Moves the position over the source characters from `at` to `to`.
  void pass(std::span<const std::uint8_t> source, std::size_t& at, std::size_t to);
  // UTF-8 text from `from` to `to`; with `latex` set, positions come from
  // the LaTeX source the text was read from rather than from the text.
  struct LatexSource {
    std::span<const std::uint8_t> block;
    const std::uint32_t* sources;
    std::size_t at;  // how far the position has moved in the block
  };
  void scanUtf8(const Utf8Target& target, std::span<const std::uint8_t> text, std::size_t from,
                std::size_t to, LatexSource* latex);

  ProblemRecords records_{};
  CharacterCounts counts_;
  TextPosition position_;
  bool afterCarriageReturn_ = false;
  const ByteChart* chart_ = nullptr;
  bool latexOutput_ = false;
  LackingRule lacking_;  // of the LaTeX writer
};

}  // namespace tranko
