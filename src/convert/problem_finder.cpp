/*
 * Walks the same input as the conversion kernels and tallies again what they count, so that each
 * count can be tied to characters and to the place of the first one. The three find methods end in
 * the note methods, which read the running line and column; a character is therefore noted before
 * the position advances past it. Position, records and counts carry over from block to block, so
 * stretches must come in input order, without gaps, after `start`.
 */
#include "convert/problem_finder.h"

#include <algorithm>

#include "codepages/utf8.h"
#include "tex/latex_writer.h"

namespace tranko {

// The chart is kept by address, so it must outlive the finder's use of it.
void ProblemFinder::start(const ByteChart& chart, bool latexOutput, const LackingRule& lacking) {
  records_ = {};
  counts_ = {};
  position_ = {};
  afterCarriageReturn_ = false;
  chart_ = &chart;
  latexOutput_ = latexOutput;
  lacking_ = lacking;
}

// Called once per character with its first byte: only ASCII ends a line.
void ProblemFinder::advance(std::uint8_t byte) {
  // The CR has already ended the line, so its LF moves nothing: after "a\r\n" the line has grown
  // by one and the column is 1. The flag is a member because the pair may be split between two
  // blocks.
  if (byte == '\n' && afterCarriageReturn_) {
    afterCarriageReturn_ = false;  // the LF of a CR LF
    return;
  }
  afterCarriageReturn_ = byte == '\r';
  if (byte == '\n' || byte == '\r') {
    ++position_.line;
    position_.column = 1;
  } else {
    ++position_.column;
  }
}

void ProblemFinder::skip(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) advance(byte);
}

void ProblemFinder::note(ProblemKind kind, ProblemCharacter character) {
  ProblemRecord& record = records_[static_cast<std::size_t>(kind)];
  if (record.count++ == 0) record.first = position_;
  // Only the filled part of the array is searched. A repeated character adds to the count alone,
  // so `moreExamples` is set only when a further distinct one finds the array full.
  const auto end = record.examples.begin() + record.exampleCount;
  if (std::find(record.examples.begin(), end, character) != end) return;
  if (record.exampleCount < kExamplesPerKind) {
    record.examples[record.exampleCount++] = character;
  } else {
    record.moreExamples = true;
  }
}

void ProblemFinder::noteCounts(std::uint64_t packed, ProblemCharacter character) {
  noteCounts(unpackCounts(packed), character);
}

// One character can carry several counts and is then noted under each kind.
void ProblemFinder::noteCounts(const CharacterCounts& counts, ProblemCharacter character) {
  counts_ += counts;
  if (counts.nonAlphabet != 0) note(ProblemKind::NonAlphabet, character);
  if (counts.transliterated != 0) note(ProblemKind::Transliterated, character);
  if (counts.filled != 0) note(ProblemKind::Filled, character);
  if (counts.collisions != 0) note(ProblemKind::Collision, character);
  if (counts.unconvertible != 0) note(ProblemKind::Unconvertible, character);
}

// The writer is asked about the character alone: it counts each character by
// itself. ASCII and the letters, whatever the passes made of them, have
// their forms.
void ProblemFinder::noteWritten(ProblemCharacter character) {
  if (!latexOutput_ || character.character < 0x80) return;
  const Sequence text = utf8Sequence(character.character);
  std::array<std::uint8_t, kLongestLatexOutput> out;
  const LatexWritten written = writeLatex(
      {reinterpret_cast<const std::uint8_t*>(text.text.data()), text.length}, lacking_, out, 0);
  if (written.counts != CharacterCounts{}) noteCounts(written.counts, character);
}

void ProblemFinder::findInKeys(std::span<const std::uint8_t> bytes,
                               const std::array<std::uint64_t, 256>& counts, std::uint8_t rawHigh) {
  for (const std::uint8_t byte : bytes) {
    // With `rawHigh` set, every byte above 127 is looked up under that one key, as the decoder
    // marked it, while the example keeps the byte itself: 0xE9 is counted as the mark but shown as
    // 0xE9.
    const std::uint8_t key = rawHigh != 0 && byte > 127 ? rawHigh : byte;
    const char32_t character = byte < kChartFirstByte ? byte : (*chart_)[byte - kChartFirstByte];
    if (counts[key] != 0) {
      noteCounts(counts[key], {character, byte, true});
    } else if (character != 0) {
      noteWritten({character, byte, true});
    }
    advance(byte);
  }
}

void ProblemFinder::findInUtf8(const Utf8Target& target, std::span<const std::uint8_t> block,
                               std::size_t from, std::size_t to) {
  scanUtf8(target, block, from, to, nullptr);
}

void ProblemFinder::findInLatex(const Utf8Target& target, std::span<const std::uint8_t> block,
                                std::size_t from, std::size_t to,
                                std::span<const std::uint8_t> text, const std::uint32_t* sources) {
  LatexSource latex{block, sources, from};
  scanUtf8(target, text, 0, text.size(), &latex);
  // The scan stops at the source of the last character; this covers the rest, so that the next
  // block starts from the right place.
  pass(block, latex.at, to);
}

// Source characters as the UTF-8 finder counts them: a malformed byte is one.
void ProblemFinder::pass(std::span<const std::uint8_t> source, std::size_t& at, std::size_t to) {
  while (at < to) {
    const std::uint8_t lead = source[at];
    const std::size_t length = lead < 0x80 ? 1 : decodeUtf8(source.data() + at, to - at).length;
    advance(lead);
    // A malformed byte has length 0; stepping at least one keeps the loop moving.
    at += std::max<std::size_t>(length, 1);
  }
}

// As the UTF-8 kernel reads it: an ASCII letter with a combining mark after
// it that makes one of the letters is a letter (two characters of the input).
void ProblemFinder::scanUtf8(const Utf8Target& target, std::span<const std::uint8_t> text,
                             std::size_t from, std::size_t to, LatexSource* latex) {
  const std::uint8_t* in = text.data();
  const std::size_t fill = text.size();
  // Read from LaTeX, the position is that of the source of the character.
  const auto step = [&](std::uint8_t byte) {
    if (latex == nullptr) advance(byte);
  };
  std::size_t p = from;
  while (p < to) {
    // Catches up with the source before anything is noted: with `at` at 7 and a source offset of
    // 12, bytes 7 to 11 are passed first.
    if (latex != nullptr) pass(latex->block, latex->at, latex->sources[p]);
    const std::uint8_t lead = in[p];
    if (lead < 0x80) {
      step(lead);
      ++p;
      // Both bytes of the mark must be in the text. The low six bits of the second give the mark:
      // 0x81 makes 0x300 + 1, U+0301. A composed pair is a letter and notes nothing, but takes two
      // columns.
      if (p + 1 < fill && in[p] == kCombiningMarkLead && (in[p + 1] & 0xC0) == 0x80 &&
          composeLetter(lead, 0x300 + (in[p + 1] & 0x3F)) != 0) {
        step(in[p]);
        p += 2;
      }
      continue;
    }
    const Utf8Character character = decodeUtf8(in + p, fill - p);
    if (character.length == 0) {
      const ProblemCharacter malformed{0, lead, true};
      note(ProblemKind::Malformed, malformed);
      // Counted here directly, so that the record says malformed rather than non-alphabet. Into a
      // byte page, a byte with an entry in `outputLetters` is a collision as well, which raises
      // the status from 5 to 6.
      if (target.kind == OutputKind::TeX) {
        ++counts_.unconvertible;
      } else {
        ++counts_.nonAlphabet;
        if (target.kind == OutputKind::BytePage && target.outputLetters[lead] != 0) {
          ++counts_.collisions;
          note(ProblemKind::Collision, malformed);
        }
      }
      step(lead);
      ++p;
      continue;
    }
    const char32_t c = character.value;
    // For TeX output only the letters pass this test; a byte page also has whatever its chart
    // holds.
    const bool has = letterOfCharacter(c) != 0 || target.kind == OutputKind::Utf8 ||
                     (target.kind == OutputKind::BytePage && target.chart.byteOf(c) != 0);
    if (!has) {
      noteCounts(target.lacking.replaces() ? replacementIn(target, c).count : kCountUnconvertible,
                 {c, 0, false});
    } else {
      noteWritten({c, 0, false});
    }
    step(lead);
    p += character.length;
  }
}

}  // namespace tranko
