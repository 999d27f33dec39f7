/*
 * Replays the input beside the kernels, moving a line and column position over it and recording
 * the characters that a conversion counts as problems. Byte input is looked up in a table of
 * packed counts, while UTF-8 input is decoded and tested against the target. Both paths note a
 * character before advancing past it, so a record's first position is that of the character
 * itself. Position and records carry over between calls, so blocks must come in input order after
 * `start`.
 */
#include "convert/problem_finder.h"

#include <algorithm>

#include "codepages/utf8.h"

namespace tranko {

// Only the address of the chart is kept, so it must outlive the calls that follow.
void ProblemFinder::start(const ByteChart& chart) {
  records_ = {};
  counts_ = {};
  position_ = {};
  afterCarriageReturn_ = false;
  chart_ = &chart;
}

// Called once per character with its first byte: only ASCII ends a line.
void ProblemFinder::advance(std::uint8_t byte) {
  // The flag survives from call to call, so a CR LF split between two blocks still ends one line.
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
  const auto end = record.examples.begin() + record.exampleCount;
  // A repeated character raises the count but takes no second slot and does not set
  // `moreExamples`.
  if (std::find(record.examples.begin(), end, character) != end) return;
  if (record.exampleCount < kExamplesPerKind) {
    record.examples[record.exampleCount++] = character;
  } else {
    record.moreExamples = true;
  }
}

void ProblemFinder::noteCounts(std::uint64_t packed, ProblemCharacter character) {
  const CharacterCounts counts = unpackCounts(packed);
  counts_ += counts;
  if (counts.nonAlphabet != 0) note(ProblemKind::NonAlphabet, character);
  if (counts.transliterated != 0) note(ProblemKind::Transliterated, character);
  if (counts.filled != 0) note(ProblemKind::Filled, character);
  if (counts.collisions != 0) note(ProblemKind::Collision, character);
  if (counts.unconvertible != 0) note(ProblemKind::Unconvertible, character);
}

void ProblemFinder::findInKeys(std::span<const std::uint8_t> bytes,
                               const std::array<std::uint64_t, 256>& counts, std::uint8_t rawHigh) {
  for (const std::uint8_t byte : bytes) {
    // `rawHigh` changes only the key: with 200 there, byte 233 is looked up as 200 but still named
    // as 233.
    const std::uint8_t key = rawHigh != 0 && byte > 127 ? rawHigh : byte;
    if (counts[key] != 0) {
      const char32_t character = byte < kChartFirstByte ? byte : (*chart_)[byte - kChartFirstByte];
      noteCounts(counts[key], {character, byte, true});
    }
    advance(byte);
  }
}

// As the UTF-8 kernel reads it: an ASCII letter with a combining mark after
// it that makes one of the letters is a letter (two characters of the input).
void ProblemFinder::findInUtf8(const Utf8Target& target, std::span<const std::uint8_t> block,
                               std::size_t from, std::size_t to) {
  const std::uint8_t* in = block.data();
  const std::size_t fill = block.size();
  std::size_t p = from;
  while (p < to) {
    const std::uint8_t lead = in[p];
    if (lead < 0x80) {
      advance(lead);
      ++p;
      // For "e" before CC 8C the sum is 0x300 + 0x0C, the caron U+030C. The mark then moves the
      // column too, so the pair takes two columns.
      if (p + 1 < fill && in[p] == kCombiningMarkLead && (in[p + 1] & 0xC0) == 0x80 &&
          composeLetter(lead, 0x300 + (in[p + 1] & 0x3F)) != 0) {
        advance(in[p]);
        p += 2;
      }
      continue;
    }
    const Utf8Character character = decodeUtf8(in + p, fill - p);
    // Only one byte is passed over, so decoding resumes at the very next one.
    if (character.length == 0) {
      const ProblemCharacter malformed{0, lead, true};
      note(ProblemKind::Malformed, malformed);
      if (target.kind == OutputKind::TeX) {
        ++counts_.unconvertible;
      } else {
        ++counts_.nonAlphabet;
        if (target.kind == OutputKind::BytePage && target.outputLetters[lead] != 0) {
          ++counts_.collisions;
          note(ProblemKind::Collision, malformed);
        }
      }
      advance(lead);
      ++p;
      continue;
    }
    const char32_t c = character.value;
    const bool has = letterOfCharacter(c) != 0 || target.kind == OutputKind::Utf8 ||
                     (target.kind == OutputKind::BytePage && target.chart.byteOf(c) != 0);
    if (!has) {
      noteCounts(target.lacking.replaces() ? replacementIn(target, c).count : kCountUnconvertible,
                 {c, 0, false});
    }
    // One call for the whole sequence: a three-byte character moves the column by one.
    advance(lead);
    p += character.length;
  }
}

}  // namespace tranko
