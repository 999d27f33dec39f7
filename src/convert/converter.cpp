#include "convert/converter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "codepages/byte_charts.h"
#include "codepages/fused_conversion.h"
#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "convert/buffers.h"
#include "tex/latex_reader.h"
#include "tex/latex_writer.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"

namespace tranko {
namespace {

// The page that stands for ASCII text: every later byte above 127 that is no
// UTF-8 is then reported, not read as a letter of some page.
constexpr std::uint8_t kAsciiReadAs = kUtf8Page;

}  // namespace

bool Converter::reserve() {
  for (auto* buffer : {&input_, &work_, &output_}) {
    buffer->reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!*buffer) return false;
  }
  lineEnds_.reset(new (std::nothrow) std::uint8_t[kLineEndBufferSize]);
  staged_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
  latexSources_.reset(new (std::nothrow) std::uint32_t[kBufferSize]);
  return lineEnds_ != nullptr && staged_ != nullptr && latexSources_ != nullptr;
}

void Converter::start(const ConverterOptions& options) {
  options_ = options;
  fill_ = 0;
  position_ = 0;
  counts_ = {};
  lineEndState_ = {};
  lineEndsChange_ = false;
  guess_ = {};
  stage_ = Stage::Guess;
  if (options_.inputPage != kAutoPage) {
    buildTables();
    startFinder();
    stage_ = Stage::Head;
  }
}

// LaTeX output is UTF-8 to the kernels; the LaTeX writer takes it from there.
void Converter::buildTables() {
  latexOutput_ = options_.outputPage == kLatexPage;
  const std::uint8_t kernelInput =
      options_.inputPage == kLatexPage ? kUtf8Page : options_.inputPage;
  const std::uint8_t kernelOutput = latexOutput_ ? kUtf8Page : options_.outputPage;
  tables_ = buildConversionTables(kernelInput, kernelOutput, options_.passes, options_.lacking);
  if (!latexOutput_ || kernelInput == kUtf8Page) return;
  // What the kernels count as unconvertible goes on as a lone byte, which the
  // LaTeX writer passes uncounted: the byte itself, as TeX output writes it,
  // and not a replacement character that the writer would count again. From
  // TeX the key of every raw byte is the decoder's one mark, which
  // putLatexApart turns back into the byte of the input.
  for (unsigned key = 0x80; key < 256; ++key) {
    if (tables_.sequences.counts[key] != kCountUnconvertible) continue;
    const char byte = static_cast<char>(key);
    tables_.sequences.sequences[key] = sequenceOf({&byte, 1});
  }
}

// The finder reads the input as the kernels do; into LaTeX it asks the
// writer about what they pass on, and from LaTeX it is told where the
// reader found each character.
void Converter::startFinder() {
  findProblems_ = options_.findProblems;
  if (findProblems_) problems_.start(chartOf(options_.inputPage), latexOutput_, options_.lacking);
}

std::span<std::uint8_t> Converter::space() {
  const std::size_t tail = fill_ - position_;
  if (position_ > 0) std::memmove(input_.get(), input_.get() + position_, tail);
  fill_ = tail;
  position_ = 0;
  return {input_.get() + fill_, kBlockSize - fill_};
}

void Converter::commit(std::size_t count) {
  fill_ += count;
}

// The guess sees the first block, whatever the input's length; it reads only
// the whole lines of a longer text.
guess::Guess Converter::guessInput() {
  guess_ = guess::guessPage({input_.get(), fill_}, fill_ < kBlockSize);
  stage_ = Stage::Head;
  switch (guess_.verdict) {
    case guess::Verdict::Ascii:
      options_.inputPage = kAsciiReadAs;
      break;
    case guess::Verdict::Page:
      options_.inputPage = guess_.page;
      break;
    default:
      return guess_;
  }
  if (options_.outputPage == kAutoPage) options_.outputPage = options_.inputPage;
  buildTables();
  startFinder();
  return guess_;
}

std::uint8_t* Converter::room(Sink sink) const {
  return sink.room != nullptr ? sink.room(sink.context) : output_.get();
}

Progress Converter::put(Sink sink, const std::uint8_t* out, std::size_t count) {
  if (count == 0) return Progress::Going;
  if (options_.lineEnd != LineEnd::Kept) return putLineEnds(sink, {out, count});
  return sink.call(sink.context, out, count) == 0 ? Progress::Going : Progress::Stopped;
}

Progress Converter::putLineEnds(Sink sink, std::span<const std::uint8_t> bytes) {
  if (bytes.data() != lineEnds_.get()) {
    // Text whose line ends are the wanted ones already goes as it is.
    if (keepsLineEnds(bytes, options_.lineEnd, lineEndState_, options_.kernels)) {
      lineEndState_ = stateAfter(bytes, lineEndState_);
      lineEndsChange_ = false;
      return sink.call(sink.context, bytes.data(), bytes.size()) == 0 ? Progress::Going
                                                                      : Progress::Stopped;
    }
    // The rest moves out of the room it is to be written into.
    std::memcpy(lineEnds_.get(), bytes.data(), bytes.size());
    bytes = {lineEnds_.get(), bytes.size()};
  }
  std::size_t grown = 0;  // or shrunk: whether any line end changed
  while (!bytes.empty()) {
    std::uint8_t* out = room(sink);
    if (out == nullptr) return Progress::Stopped;
    const LineEndsWritten written =
        writeLineEnds(bytes, out, kBlockSize, options_.lineEnd, lineEndState_, options_.kernels);
    bytes = bytes.subspan(written.consumed);
    grown |= written.produced ^ written.consumed;
    if (written.produced > 0 && sink.call(sink.context, out, written.produced) != 0) {
      return Progress::Stopped;
    }
  }
  lineEndsChange_ = grown != 0;
  return Progress::Going;
}

std::uint8_t* Converter::kernelRoom(Sink sink) const {
  if (latexOutput_) return staged_.get();
  // Text whose line ends changed in the last block will most likely change
  // again: written where they are changed from, it need not move there.
  return lineEndsChange_ ? lineEnds_.get() : room(sink);
}

Progress Converter::putKernelOutput(Sink sink, const std::uint8_t* out, std::size_t count) {
  return latexOutput_ ? putLatex(sink, {out, count}) : put(sink, out, count);
}

// UTF-8 of whole characters as LaTeX, in writes of at most a block.
Progress Converter::putLatex(Sink sink, std::span<const std::uint8_t> text) {
  while (!text.empty()) {
    std::uint8_t* out = room(sink);
    if (out == nullptr) return Progress::Stopped;
    const LatexWritten written =
        writeLatex(text, options_.lacking, {out, kBufferSize}, kLatexFlushThreshold);
    counts_ += written.counts;
    text = text.subspan(written.consumed);
    if (put(sink, out, written.produced) != Progress::Going) return Progress::Stopped;
  }
  return Progress::Going;
}

Progress Converter::putText(Sink sink, std::string_view text) {
  std::uint8_t* out = room(sink);
  if (out == nullptr) return Progress::Stopped;
  std::memcpy(out, text.data(), text.size());
  return put(sink, out, text.size());
}

Progress Converter::writeHead(Sink sink) {
  stage_ = Stage::Text;
  return options_.outputPage == kTeXPage ? putText(sink, kPreamble) : Progress::Going;
}

Progress Converter::startText(Sink sink) {
  stage_ = Stage::Blocks;
  const std::string_view head(reinterpret_cast<const char*>(input_.get()), fill_);
  // LaTeX source is UTF-8 beyond its commands, so its mark is one too.
  const bool utf8Input = options_.inputPage == kUtf8Page || options_.inputPage == kLatexPage;
  const bool inputMark = utf8Input && head.starts_with(kByteOrderMark);
  if (inputMark) position_ = kByteOrderMark.size();  // no character of the text
  const bool outputMark = options_.byteOrderMark || (inputMark && options_.outputPage == kUtf8Page);
  if (outputMark && putText(sink, kByteOrderMark) != Progress::Going) return Progress::Stopped;
  if (!options_.noPreambleSearch) {
    const std::size_t start = position_;
    if (const auto end = findPreambleEnd({input_.get() + start, fill_ - start})) {
      position_ = start + *end;
      if (findProblems_) problems_.skip({input_.get() + start, *end});
    }
  }
  return Progress::Going;
}

// A block's keys in sequences of the output page, in as many writes as the
// flush rule asks.
Progress Converter::writeSequenceBlock(std::span<const std::uint8_t> keys,
                                       std::span<const std::uint8_t> rawSource, Sink sink) {
  while (!keys.empty()) {
    std::uint8_t* out = kernelRoom(sink);
    if (out == nullptr) return Progress::Stopped;
    const SequencesWritten written = writeSequences(tables_.sequences, keys, {out, kBufferSize},
                                                    kFlushThreshold, options_.kernels);
    counts_ += written.counts;
    const std::span<const std::uint8_t> done = keys.first(written.consumed);
    keys = keys.subspan(written.consumed);
    const Progress progress = latexOutput_ && written.counts.unconvertible != 0
                                  ? putLatexApart(sink, done, rawSource, out, written.produced)
                                  : putKernelOutput(sink, out, written.produced);
    if (progress != Progress::Going) return Progress::Stopped;
  }
  return Progress::Going;
}

// The writer is given the text before and after each lone byte apart: two
// of them side by side could otherwise read as one UTF-8 character, which
// the writer would count again.
//
// The n-th raw mark in TeX's keys stands for the n-th byte above 127 of the
// input they were decoded from: the decoder copies every such byte, in
// order, as the mark, and decodes no construct that holds one. The table
// counts every mark alike, so when the mark is unconvertible every write
// that holds one comes here, and `rawSource` moves on past each byte taken.
Progress Converter::putLatexApart(Sink sink, std::span<const std::uint8_t> keys,
                                  std::span<const std::uint8_t>& rawSource, std::uint8_t* out,
                                  std::size_t count) {
  std::size_t start = 0;
  std::size_t at = 0;
  for (const std::uint8_t key : keys) {
    at += tables_.sequences.sequences[key].length;
    if (tables_.sequences.counts[key] != kCountUnconvertible) continue;
    if (key == kRawTeXByte && !rawSource.empty()) {
      const auto raw = std::find_if(rawSource.begin(), rawSource.end(),
                                    [](std::uint8_t byte) { return byte > 127; });
      if (raw != rawSource.end()) {
        out[at - 1] = *raw;
        rawSource = rawSource.subspan(static_cast<std::size_t>(raw - rawSource.begin()) + 1);
      }
    }
    if (putLatex(sink, {out + start, at - start}) != Progress::Going) return Progress::Stopped;
    start = at;
  }
  return putLatex(sink, {out + start, count - start});
}

// UTF-8 input, up to the bytes it leaves for the next block.
Progress Converter::convertUtf8Block(bool more, Sink sink) {
  for (;;) {
    std::uint8_t* out = kernelRoom(sink);
    if (out == nullptr) return Progress::Stopped;
    const Utf8Converted converted =
        convertFromUtf8(tables_.utf8, {input_.get(), fill_}, position_, more, {out, kBufferSize},
                        kFlushThreshold, options_.kernels);
    if (findProblems_) {
      problems_.findInUtf8(tables_.utf8, {input_.get(), fill_}, position_, converted.position);
    }
    position_ = converted.position;
    counts_ += converted.counts;
    if (putKernelOutput(sink, out, converted.produced) != Progress::Going) {
      return Progress::Stopped;
    }
    if (converted.produced <= kFlushThreshold) return Progress::Going;  // the input is used up
  }
}

// LaTeX input: its commands read back into UTF-8 in the work block, which
// then goes through the UTF-8 kernel whole.
Progress Converter::convertLatexBlock(bool more, Sink sink) {
  const std::span<const std::uint8_t> source(input_.get(), fill_);
  const LatexRead read = findProblems_
                             ? readLatex(source, position_, more, work_.get(), latexSources_.get())
                             : readLatex(source, position_, more, work_.get());
  const std::span<const std::uint8_t> text(work_.get(), read.produced);
  if (findProblems_) {
    problems_.findInLatex(tables_.utf8, source, position_, read.position, text,
                          latexSources_.get());
  }
  position_ = read.position;
  for (std::size_t done = 0; done < text.size();) {
    std::uint8_t* out = kernelRoom(sink);
    if (out == nullptr) return Progress::Stopped;
    const Utf8Converted converted = convertFromUtf8(
        tables_.utf8, text, done, false, {out, kBufferSize}, kFlushThreshold, options_.kernels);
    done = converted.position;
    counts_ += converted.counts;
    if (putKernelOutput(sink, out, converted.produced) != Progress::Going) {
      return Progress::Stopped;
    }
  }
  return Progress::Going;
}

// One block: decode, the passes the options ask for, encode and write. The
// byte decoder, the passes and either encoder are folded into the tables, so
// a block of a byte page goes from the input block straight to the output;
// TeX input is decoded into the work block first.
Progress Converter::convertBlock(bool more, Sink sink) {
  if (options_.inputPage == kUtf8Page) return convertUtf8Block(more, sink);
  if (options_.inputPage == kLatexPage) return convertLatexBlock(more, sink);
  std::span<const std::uint8_t> keys;
  const std::size_t from = position_;
  std::uint8_t rawHigh = 0;
  if (options_.inputPage == kTeXPage) {
    // Into UTF-8 a raw byte above 127 has no character, unlike the letters the
    // decoder makes: marked, it is counted as unconvertible.
    rawHigh = options_.outputPage == kUtf8Page || latexOutput_ ? kRawTeXByte : 0;
    const TeXDecoded decoded =
        decodeTeX({input_.get(), fill_}, position_, more, work_.get(), rawHigh, options_.kernels);
    position_ = decoded.position;
    keys = {work_.get(), decoded.workCount};
  } else {
    keys = {input_.get() + position_, fill_ - position_};
    position_ = fill_;
  }
  if (findProblems_) {
    problems_.findInKeys(
        {input_.get() + from, position_ - from},
        isBytePage(options_.outputPage) ? tables_.fused.counts : tables_.sequences.counts, rawHigh);
  }
  if (!isBytePage(options_.outputPage)) {
    // Into LaTeX the raw bytes are written as themselves, taken from the input.
    std::span<const std::uint8_t> rawSource;
    if (latexOutput_ && rawHigh != 0) rawSource = {input_.get() + from, position_ - from};
    return writeSequenceBlock(keys, rawSource, sink);
  }
  std::uint8_t* out = kernelRoom(sink);
  if (out == nullptr) return Progress::Stopped;
  counts_ += translateBytes(tables_.fused, keys, out, options_.kernels);
  return put(sink, out, keys.size());
}

Progress Converter::advance(bool more, Sink sink) {
  switch (stage_) {
    case Stage::Guess: {
      const guess::Verdict verdict = guessInput().verdict;
      if (verdict != guess::Verdict::Page && verdict != guess::Verdict::Ascii) {
        return Progress::GuessFailed;
      }
      return Progress::Going;
    }
    case Stage::Head:
      return writeHead(sink);
    case Stage::Text:
      // What the start took off the block is filled up again before the
      // first block is converted.
      return startText(sink);
    case Stage::Blocks:
      break;
  }
  return convertBlock(more, sink);
}

Progress Converter::feed(std::span<const std::uint8_t> bytes, Sink sink) {
  while (!bytes.empty()) {
    const std::span<std::uint8_t> room = space();
    const std::size_t count = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), count);
    commit(count);
    bytes = bytes.subspan(count);
    // A full block with more to come: the next stage can go.
    if (!bytes.empty() && fill_ == kBlockSize) {
      if (const Progress progress = advance(true, sink); progress != Progress::Going) {
        return progress;
      }
    }
  }
  return Progress::Going;
}

Progress Converter::finish(Sink sink) {
  while (stage_ != Stage::Blocks) {
    if (const Progress progress = advance(false, sink); progress != Progress::Going) {
      return progress;
    }
  }
  while (pending()) {
    if (convertBlock(false, sink) != Progress::Going) return Progress::Stopped;
  }
  return Progress::Going;
}

}  // namespace tranko
