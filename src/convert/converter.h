// The streaming converter: the whole conversion of a text, fed in pieces of
// any size, with nothing of files in it. Its output for any split of the
// input is the output for the whole text at once; its memory is three
// blocks, a buffer for changed line ends, one for the UTF-8 that LaTeX
// output is written from, one for where LaTeX input's characters came from
// (for -v), and the tables, whatever the input's length.
//
// Input is taken in blocks, as a file is read: the converter fills a block,
// and converts it when it is full and more input follows, or when the input
// has ended. A caller that reads the input itself can read straight into the
// block (space, commit, then the steps below); any other feeds bytes with
// `feed` and ends with `finish`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codepages/case_passes.h"
#include "codepages/fused_table.h"
#include "codepages/kernel_variant.h"
#include "codepages/lacking.h"
#include "codepages/line_ends.h"
#include "convert/conversion_tables.h"
#include "convert/problem_finder.h"
#include "guess/page_guess.h"

namespace tranko {

// What concerns the data of a conversion.
struct ConverterOptions {
  std::uint8_t inputPage = 0;  // or kAutoPage: guessed from the first block
  // With kAutoPage: the same as the input page, once that is known.
  std::uint8_t outputPage = 0;
  Passes passes;
  bool noPreambleSearch = false;  // the TeX preamble at the start is text like any other
  bool byteOrderMark = false;     // UTF-8 output starts with a byte order mark
  KernelVariant kernels = bestKernelVariant();
  LackingRule lacking;              // a character the output page lacks: -t, --fill
  LineEnd lineEnd = LineEnd::Kept;  // every line end of the output, the preamble's too
  bool findProblems = false;        // which characters made the counts, and where (-v)
};

// Receives output; a non-zero return stops the conversion.
using SinkCall = int (*)(void* context, const std::uint8_t* bytes, std::size_t length);
// Gives the buffer (of kBufferSize bytes) that the next output is to be
// written into, or nullptr to stop: a sink that writes in the background
// hands out a free buffer while it still writes the last. It gives the same
// buffer again until output in it has been handed to `call`.
using RoomCall = std::uint8_t* (*)(void* context);
struct Sink {
  SinkCall call = nullptr;
  void* context = nullptr;
  RoomCall room = nullptr;  // when not set, the converter's own buffer
  // The sink takes pieces longer than a buffer, so that the output may be
  // gathered into longer writes before it; the converter itself never gives
  // more than a buffer at once.
  bool takesLongPieces = false;
};

enum class Progress : std::uint8_t {
  Going,        // the step is done; more may follow
  Stopped,      // the sink stopped the conversion
  GuessFailed,  // the page of "auto" could not be guessed
};

// The status of converted data by its counts: 0, 5 for characters passed
// through unchanged or written as something else, 6 when the result would
// not convert back.
constexpr int statusOf(const CharacterCounts& counts) {
  if (counts.collisions + counts.unconvertible != 0) return 6;
  return counts.nonAlphabet + counts.transliterated + counts.filled != 0 ? 5 : 0;
}

class Converter {
 public:
  Converter() = default;
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Reserves the three blocks; false when memory is short.
  bool reserve();

  // Starts a conversion with these options, forgetting any earlier one.
  void start(const ConverterOptions& options);

  // The room left in the block: the bytes not yet converted are moved to its
  // front first. Bytes written there count once they are committed.
  std::span<std::uint8_t> space();
  void commit(std::size_t count);

  // The steps of a conversion, in this order, each called once, with the
  // first block taken in before the first of them.
  //
  // With the input page "auto": guesses it from the block taken so far.
  guess::Guess guessInput();
  // The TeX preamble of TeX output.
  Progress writeHead(Sink sink);
  // Where the text starts: after a byte order mark of UTF-8 input, and after
  // the TeX preamble when the search is on; writes the output's mark.
  Progress startText(Sink sink);
  // Converts the bytes taken in; `more` says that input follows, which must
  // then fill the block first. Called again while `pending` and input follows.
  Progress convertBlock(bool more, Sink sink);
  bool pending() const { return position_ < fill_; }

  // The same steps for bytes from anywhere: they are copied into the block.
  Progress feed(std::span<const std::uint8_t> bytes, Sink sink);
  // Ends the input and converts the rest.
  Progress finish(Sink sink);

  const CharacterCounts& counts() const { return counts_; }
  // With findProblems: the characters behind the counts.
  const ProblemFinder& problems() const { return problems_; }
  // The input page; kAutoPage until it has been guessed.
  std::uint8_t inputPage() const { return options_.inputPage; }
  std::uint8_t outputPage() const { return options_.outputPage; }
  // The guess of "auto", once it has been made.
  const guess::Guess& guess() const { return guess_; }
  std::size_t held() const { return fill_; }
  // The bytes taken in and not yet converted.
  std::span<const std::uint8_t> heldBytes() const {
    return {input_.get() + position_, fill_ - position_};
  }

 private:
  enum class Stage : std::uint8_t { Guess, Head, Text, Blocks };

  // Where the next output goes, or nullptr when the sink stopped.
  std::uint8_t* room(Sink sink) const;
  Progress put(Sink sink, const std::uint8_t* out, std::size_t count);
  // Output with its line ends changed, in writes of at most a block.
  Progress putLineEnds(Sink sink, std::span<const std::uint8_t> bytes);
  void buildTables();
  Progress putText(Sink sink, std::string_view text);
  // Where a kernel writes a block's output: the sink's room, or a staging
  // buffer when that is UTF-8 still to be written as LaTeX or output whose
  // line ends are likely to change.
  std::uint8_t* kernelRoom(Sink sink) const;
  // A kernel's output, from kernelRoom.
  Progress putKernelOutput(Sink sink, const std::uint8_t* out, std::size_t count);
  Progress putLatex(Sink sink, std::span<const std::uint8_t> text);
  // The kernel's output for the keys, with the lone bytes of what it counted
  // as unconvertible among it. `rawSource` is the rest of the TeX input the
  // keys came from when its raw bytes are marked in them (else empty): each
  // mark is written as the next byte above 127 there.
  Progress putLatexApart(Sink sink, std::span<const std::uint8_t> keys,
                         std::span<const std::uint8_t>& rawSource, std::uint8_t* out,
                         std::size_t count);
  Progress writeSequenceBlock(std::span<const std::uint8_t> keys,
                              std::span<const std::uint8_t> rawSource, Sink sink);
  Progress convertUtf8Block(bool more, Sink sink);
  Progress convertLatexBlock(bool more, Sink sink);
  // The next stage, for `feed` and `finish`: the block is full, or the input ended.
  Progress advance(bool more, Sink sink);
  // The finder starts once the input page is known.
  void startFinder();

  std::unique_ptr<std::uint8_t[]> input_;
  std::unique_ptr<std::uint8_t[]> work_;
  std::unique_ptr<std::uint8_t[]> output_;
  std::unique_ptr<std::uint8_t[]> lineEnds_;  // output whose line ends are to be changed
  std::unique_ptr<std::uint8_t[]> staged_;    // UTF-8 to be written as LaTeX
  std::size_t fill_ = 0;                      // valid bytes in the input block
  std::size_t position_ = 0;                  // the next input byte not yet converted
  // For -v on LaTeX input: where in the input block each byte the reader made came from.
  std::unique_ptr<std::uint32_t[]> latexSources_;

  ConverterOptions options_;
  bool latexOutput_ = false;   // the kernels write UTF-8, the LaTeX writer the output
  bool findProblems_ = false;  // the finder runs
  ConversionTables tables_;
  CharacterCounts counts_;
  LineEndState lineEndState_;
  bool lineEndsChange_ = false;  // the last output's line ends were changed
  ProblemFinder problems_;
  guess::Guess guess_;
  Stage stage_ = Stage::Guess;
};

}  // namespace tranko
