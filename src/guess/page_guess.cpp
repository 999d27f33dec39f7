#include "guess/page_guess.h"

#include <algorithm>
#include <array>
#include <limits>

#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "guess/character_kinds.h"
#include "guess/readings.h"
#include "tex/preamble.h"

namespace tranko::guess {
namespace {

using Score = std::int64_t;

constexpr Score bits(int n) {
  return Score{n} * kScoreScale;
}

// How far the best reading must score above every reading that differs from
// it, and how far one part of a text must favour another reading before the
// text counts as mixed. Measured on the held-out corpus: below these margins
// short samples are too often read wrong.
constexpr Score kConfidentMargin = bits(8);
constexpr Score kSegmentMargin = bits(12);
constexpr Score kMixedEvidence = bits(40);
// A text is scored in segments of whole lines holding at least this many bytes
// that the pages read differently (bytes above 127, and backslashes for TeX).
constexpr std::size_t kSegmentEvidence = 16;
// A byte order mark is evidence for UTF-8 of this weight.
constexpr Score kByteOrderMarkWeight = bits(24);

// Which page names a group of pages that read the text alike.
constexpr std::array<std::uint8_t, kPageCount> kPreference = {
    kTeXPage,    kUtf8Page,      kIsoLatin2Page, kCp1250Page, kPcLatin2Page,
    kIbm852Page, kKamenickyPage, kKoi8Page,      kCorkPage,   kMacCePage};

// A byte page: without bytes above 127 its reading is the ASCII text itself.
constexpr std::uint8_t kPlainPage = kIsoLatin2Page;

constexpr std::uint64_t kHashStart = 0xCBF29CE484222325;  // FNV-1a
constexpr std::uint64_t kHashFactor = 0x100000001B3;

// One candidate page's reading of the text so far.
struct Reading {
  std::array<Score, kLanguageModels.size()> scores{};  // in each language
  std::uint8_t previousClass = kSpaceClass;
  std::uint8_t caseContext = 0;  // the start of the text

  void take(std::uint8_t packed) {
    const Kind kind = unpackKind(packed);
    for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
      const LanguageModel& model = kLanguageModels[m];
      scores[m] += model.pairs[previousClass][kind.characterClass];
      if (kind.letterCase != 0) scores[m] += model.cases[caseContext][kind.letterCase];
    }
    previousClass = kind.characterClass;
    caseContext = kNextCaseContext[caseContext][packed];
  }
};

using PageScores = std::array<Score, kPageCount>;
using PageHashes = std::array<std::uint64_t, kPageCount>;

std::uint8_t bestOf(const PageScores& scores) {
  std::uint8_t best = kPreference.front();
  for (const std::uint8_t page : kPreference) {
    if (scores[page] > scores[best]) best = page;
  }
  return best;
}

bool isEvidence(std::uint8_t b) {
  return b >= 0x80 || b == '\\';
}

// The segments of the text: whole lines, each with enough evidence, the last
// one with what is left.
template <typename Visit>
void forEachSegment(std::span<const std::uint8_t> text, Visit&& visit) {
  std::size_t start = 0;
  std::size_t evidence = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    evidence += isEvidence(text[i]);
    if (text[i] == '\n' && evidence >= kSegmentEvidence) {
      visit(text.subspan(start, i + 1 - start));
      start = i + 1;
      evidence = 0;
    }
  }
  visit(text.subspan(start));
}

// What the readings of a text in every page say.
struct Evidence {
  PageScores totals{};  // each segment counted in the language it reads best in
  PageHashes hashes{};  // of each reading's characters: equal readings, equal hashes
  // How far each page's reading falls behind in the segments that a reading
  // other than its own wins with confidence.
  PageScores lost{};
  bool high = false;  // a byte above 127 occurs
};

Evidence weigh(std::span<const std::uint8_t> text) {
  Evidence evidence;
  evidence.hashes.fill(kHashStart);
  std::array<Reading, kPageCount> readings;
  ReadingBuffers buffers;
  forEachSegment(text, [&](std::span<const std::uint8_t> segment) {
    PageScores gained;
    PageHashes hashes;
    for (std::uint8_t page = 0; page < kPageCount; ++page) {
      Reading& reading = readings[page];
      const auto before = reading.scores;
      readAs(page, segment, buffers);
      hashes[page] = kHashStart;
      for (const char32_t c : buffers.characters) {
        reading.take(c == kNoCharacter ? kInvalidKind : packedKind(c));
        hashes[page] = (hashes[page] ^ c) * kHashFactor;
        evidence.hashes[page] = (evidence.hashes[page] ^ c) * kHashFactor;
      }
      gained[page] = std::numeric_limits<Score>::min();
      for (std::size_t m = 0; m < kLanguageModels.size(); ++m) {
        gained[page] = std::max(gained[page], reading.scores[m] - before[m]);
      }
      evidence.totals[page] += gained[page];
    }
    for (const std::uint8_t b : segment) evidence.high |= b >= 0x80;
    const std::uint8_t winner = bestOf(gained);
    for (std::uint8_t page = 0; page < kPageCount; ++page) {
      if (hashes[page] != hashes[winner] && gained[winner] - gained[page] < kSegmentMargin) return;
    }
    for (std::uint8_t page = 0; page < kPageCount; ++page) {
      if (hashes[page] != hashes[winner]) evidence.lost[page] += gained[winner] - gained[page];
    }
  });
  return evidence;
}

// The beginning of a longer text up to its last line end (or its last space):
// every page then reads it whole, and none leaves out a character or a TeX
// command that the end of what was read happens to cut short.
std::span<const std::uint8_t> wholeLines(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t end : {std::uint8_t{'\n'}, std::uint8_t{' '}}) {
    for (std::size_t i = bytes.size(); i > 0; --i) {
      if (bytes[i - 1] == end) return bytes.first(i);
    }
  }
  return bytes;
}

}  // namespace

Guess guessPage(std::span<const std::uint8_t> bytes, bool complete) {
  if (!complete) bytes = wholeLines(bytes);
  const auto preambleEnd = findPreambleEnd(bytes);
  if (preambleEnd) bytes = bytes.subspan(*preambleEnd);
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool byteOrderMark = head.starts_with(kByteOrderMark);
  if (byteOrderMark) bytes = bytes.subspan(kByteOrderMark.size());

  Evidence evidence = weigh(bytes);
  if (byteOrderMark) {
    // Only UTF-8 reads the mark as a mark, so its reading differs from all others.
    constexpr std::uint64_t kMarkRead = 0xFEFF;
    evidence.totals[kUtf8Page] += kByteOrderMarkWeight;
    evidence.hashes[kUtf8Page] = (evidence.hashes[kUtf8Page] ^ kMarkRead) * kHashFactor;
    evidence.high = true;
  }
  // A preamble of TeX definitions heads only TeX text.
  if (preambleEnd && !evidence.high) return {Verdict::Page, kTeXPage};

  // The best reading, named by the first page in the order of preference
  // that reads the text alike.
  const std::uint64_t bestHash = evidence.hashes[bestOf(evidence.totals)];
  std::uint8_t best = 0;
  for (const std::uint8_t page : kPreference) {
    if (evidence.hashes[page] == bestHash) {
      best = page;
      break;
    }
  }
  if (evidence.lost[best] >= kMixedEvidence) return {Verdict::Mixed};
  for (std::uint8_t page = 0; page < kPageCount; ++page) {
    if (evidence.hashes[page] != bestHash &&
        evidence.totals[best] - evidence.totals[page] < kConfidentMargin) {
      return {Verdict::Unknown};
    }
  }
  if (!evidence.high) {
    // Without TeX accent commands every page reads the text alike; with
    // them it is TeX, unless it reads better as plain text, which no page
    // would then tell apart.
    if (evidence.hashes[kTeXPage] == evidence.hashes[kPlainPage]) return {Verdict::Ascii};
    if (best != kTeXPage) return {Verdict::Unknown};
  }
  return {Verdict::Page, best};
}

std::string_view guessName(const Guess& guess) {
  switch (guess.verdict) {
    case Verdict::Page:
      return kPageNames[guess.page].names.front();
    case Verdict::Ascii:
      return "ascii";
    case Verdict::Mixed:
      return "mixed";
    case Verdict::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace tranko::guess
