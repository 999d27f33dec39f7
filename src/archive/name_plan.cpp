#include "archive/name_plan.h"

#include <optional>
#include <span>
#include <tuple>

#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "guess/page_guess.h"
#include "guess/readings.h"
#include "guess/repair.h"
#include "guess/repair_marks.h"
#include "guess/repair_pages.h"

namespace tranko {
namespace {

// The pages a UTF-8 name may spell the bytes of: a DOS name shown in the US
// code page, or a name read as a Western or Central European Windows page.
constexpr std::uint8_t kSpellingPages[] = {guess::kCp437Page, guess::kCp1252Page,
                                           guess::kIso8859_1Page, kCp1250Page, kIsoLatin2Page};

// The byte pages in the order a name that reads in none better is tried.
constexpr std::uint8_t kNamePages[] = {kPcLatin2Page, kKamenickyPage, kCp1250Page, kIsoLatin2Page,
                                       kIbm852Page,   kKoi8Page,      kMacCePage,  kCorkPage};

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool isUtf8(const std::string& name) {
  const std::span<const std::uint8_t> bytes = bytesOf(name);
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Character c = decodeUtf8(bytes.data() + i, bytes.size() - i);
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

bool isAscii(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string utf8Of(const std::vector<char32_t>& characters) {
  std::string text;
  for (const char32_t c : characters) text.append(utf8Sequence(c).view());
  return text;
}

// The name read in the page: false when a byte is no character there, or
// a control.
bool readName(std::uint8_t page, const std::string& name, guess::ReadingBuffers& buffers) {
  guess::readAs(page, bytesOf(name), buffers);
  for (const char32_t c : buffers.characters) {
    if (c == guess::kNoCharacter || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '/') return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& names, bool (*take)(const std::string&)) {
  std::string text;
  for (const std::string& name : names) {
    if (take(name)) text += name + "\n";
  }
  return text;
}

bool isForeignBytes(const std::string& name) {
  return !isUtf8(name);
}
bool isUtf8AboveAscii(const std::string& name) {
  return isUtf8(name) && !isAscii(name);
}

// A name that is not UTF-8: read in the page of the names when it reads as
// a name there, else in the first page where it does.
NameChange placeName(const std::string& name, std::uint8_t page, bool given,
                     guess::ReadingBuffers& buffers) {
  if (page != 0 && readName(page, name, buffers) &&
      (given || guess::marksOf(buffers.characters).odd == 0)) {
    return {NameChange::Kind::Renamed, utf8Of(buffers.characters)};
  }
  if (given) return {NameChange::Kind::Left, {}};
  // The reading with no mark of a misreading, the fewest rare letters and
  // the most of the alphabet; two such that differ leave the name, unless
  // one is IBM's variant of PC Latin 2, which differs in five letters and
  // gives way to the common page.
  std::optional<std::tuple<std::size_t, long>> best;
  std::string chosen;
  std::uint8_t chosenPage = 0;
  bool tied = false;
  for (const std::uint8_t other : kNamePages) {
    if (!readName(other, name, buffers)) continue;
    const guess::ReadingMarks marks = guess::marksOf(buffers.characters);
    if (marks.odd != 0 || marks.letters == 0) continue;
    const std::tuple<std::size_t, long> rank{marks.quoted, -static_cast<long>(marks.letters)};
    std::string reading = utf8Of(buffers.characters);
    if (!best || rank < *best) {
      best = rank;
      chosen = std::move(reading);
      chosenPage = other;
      tied = false;
    } else if (rank == *best && reading != chosen && other != kIbm852Page &&
               chosenPage != kIbm852Page) {
      tied = true;
    }
  }
  if (!best || tied) return {NameChange::Kind::Left, {}};
  return {NameChange::Kind::Renamed, std::move(chosen)};
}

// The marks and rare letters of a UTF-8 name, to compare two readings by.
std::tuple<std::size_t, std::size_t> oddnessOf(const std::string& name,
                                               guess::ReadingBuffers& buffers) {
  guess::readAs(kUtf8Page, bytesOf(name), buffers);
  const guess::ReadingMarks marks = guess::marksOf(buffers.characters);
  return {marks.odd, marks.quoted};
}

// A UTF-8 name mended by the chain the names went through, when it reads
// better so: the misreadings undone, the bytes read in the chain's page or,
// where they do not read there as a name, as a name in old bytes is read (a
// tree may hold spellings of more than one page).
NameChange mendName(const std::string& name, const guess::Repair& repair,
                    guess::ReadingBuffers& buffers) {
  std::vector<std::uint8_t> mended;
  if (!guess::undoRepair(repair, bytesOf(name), mended)) return {};
  const std::string text(mended.begin(), mended.end());
  NameChange placed;
  if (repair.page() == kUtf8Page) {
    if (!isUtf8(text)) return {};
    placed = {NameChange::Kind::Renamed, text};
  } else {
    placed = placeName(text, repair.page(), false, buffers);
  }
  if (placed.kind != NameChange::Kind::Renamed || placed.name == name) return {};
  if (oddnessOf(placed.name, buffers) >= oddnessOf(name, buffers)) return {};
  return placed;
}

// A UTF-8 name that shows marks of a misreading and that no chain of the
// walk mends: the one misreading whose undoing reads as a name with the
// fewest marks, fewer than it has. Two that read differently leave it.
NameChange respellName(const std::string& name, guess::ReadingBuffers& buffers) {
  const auto before = oddnessOf(name, buffers);
  if (std::get<0>(before) == 0) return {};
  std::optional<std::tuple<std::size_t, std::size_t>> best;
  NameChange chosen;
  bool tied = false;
  for (const std::uint8_t readAs : kSpellingPages) {
    const guess::Repair misreading{kUtf8Page, {{kUtf8Page, readAs}}};
    std::vector<std::uint8_t> bytes;
    if (!guess::undoRepair(misreading, bytesOf(name), bytes)) continue;
    const std::string text(bytes.begin(), bytes.end());
    if (isUtf8(text)) continue;  // UTF-8 read as UTF-8: a chain of the files' kind
    NameChange placed = placeName(text, 0, false, buffers);
    if (placed.kind != NameChange::Kind::Renamed) continue;
    const auto after = oddnessOf(placed.name, buffers);
    if (after >= before) continue;
    if (!best || after < *best) {
      best = after;
      chosen = std::move(placed);
      tied = false;
    } else if (after == *best && placed.name != chosen.name) {
      tied = true;
    }
  }
  if (!best || tied) return {};
  return chosen;
}

}  // namespace

std::vector<NameChange> planNames(const std::vector<std::string>& names, std::uint8_t page,
                                  bool repair) {
  std::vector<NameChange> changes(names.size());
  guess::ReadingBuffers buffers;
  const bool given = page != 0;
  const std::string foreign = joined(names, isForeignBytes);
  if (!given && !foreign.empty()) {
    const guess::Guess guess = guess::guessPage(bytesOf(foreign), true);
    page = guess.verdict == guess::Verdict::Page && isBytePage(guess.page) ? guess.page : 0;
  }
  std::optional<guess::Repair> chain;
  if (repair) {
    const std::string spelled = joined(names, isUtf8AboveAscii);
    if (!spelled.empty()) chain = guess::findRepair(bytesOf(spelled), true);
    if (chain && chain->written != kUtf8Page) chain.reset();
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (isForeignBytes(names[i])) {
      changes[i] = placeName(names[i], page, given, buffers);
    } else if (chain && !isAscii(names[i])) {
      changes[i] = mendName(names[i], *chain, buffers);
    }
    if (repair && changes[i].kind == NameChange::Kind::Kept && !isAscii(names[i]) &&
        isUtf8(names[i])) {
      changes[i] = respellName(names[i], buffers);
    }
  }
  return changes;
}

}  // namespace tranko
