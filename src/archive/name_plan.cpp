#include "archive/name_plan.h"

#include <map>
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

// The byte pages a name that is not UTF-8 may be in.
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

bool isForeignBytes(const std::string& name) {
  return !isUtf8(name);
}
bool isUtf8AboveAscii(const std::string& name) {
  return isUtf8(name) && !isAscii(name);
}

// A name that reads as a Czech or Slovak name in a page: no byte that is
// no character there, no mark of a misreading, a letter of the alphabet.
struct Reading {
  std::uint8_t page = 0;
  std::string name;  // in UTF-8
};

std::vector<Reading> readingsOf(const std::string& bytes, guess::ReadingBuffers& buffers) {
  std::vector<Reading> readings;
  for (const std::uint8_t page : kNamePages) {
    if (!readName(page, bytes, buffers)) continue;
    const guess::ReadingMarks marks = guess::marksOf(buffers.characters);
    if (marks.odd != 0 || marks.letters == 0) continue;
    readings.push_back({page, utf8Of(buffers.characters)});
  }
  return readings;
}

// The one name the readings give, when they agree. IBM's variant of PC
// Latin 2 differs from it in five letters and gives way to the common pages.
const Reading* onlyReading(const std::vector<Reading>& readings) {
  const Reading* only = nullptr;
  for (const Reading& reading : readings) {
    if (reading.page == kIbm852Page && readings.size() > 1) continue;
    if (only != nullptr && only->name != reading.name) return nullptr;
    if (only == nullptr) only = &reading;
  }
  return only;
}

const Reading* readingIn(const std::vector<Reading>& readings, std::uint8_t page) {
  for (const Reading& reading : readings) {
    if (reading.page == page) return &reading;
  }
  return nullptr;
}

// The marks and rare letters of a UTF-8 name, to compare two readings by.
std::tuple<std::size_t, std::size_t> oddnessOf(const std::string& name,
                                               guess::ReadingBuffers& buffers) {
  guess::readAs(kUtf8Page, bytesOf(name), buffers);
  const guess::ReadingMarks marks = guess::marksOf(buffers.characters);
  return {marks.odd, marks.quoted};
}

// The names that a UTF-8 name that spells another page's bytes may stand
// for: each misreading undone, its bytes read as a name that is not UTF-8 is
// read, with fewer marks than the name as it is.
std::vector<Reading> respellingsOf(const std::string& name, guess::ReadingBuffers& buffers) {
  std::vector<Reading> readings;
  const auto before = oddnessOf(name, buffers);
  for (const std::uint8_t readAs : kSpellingPages) {
    const guess::Repair misreading{kUtf8Page, {{kUtf8Page, readAs}}};
    std::vector<std::uint8_t> bytes;
    if (!guess::undoRepair(misreading, bytesOf(name), bytes)) continue;
    const std::string text(bytes.begin(), bytes.end());
    if (isUtf8(text)) continue;  // UTF-8 read as UTF-8: a chain of the files' kind
    for (Reading& reading : readingsOf(text, buffers)) {
      if (oddnessOf(reading.name, buffers) < before) readings.push_back(std::move(reading));
    }
  }
  return readings;
}

// A UTF-8 name with the chain undone, when the result reads as a name in the
// chain's page with fewer marks than the name as it is.
std::optional<std::string> mendName(const std::string& name, const guess::Repair& repair,
                                    guess::ReadingBuffers& buffers) {
  std::vector<std::uint8_t> mended;
  if (!guess::undoRepair(repair, bytesOf(name), mended)) return std::nullopt;
  std::string text(mended.begin(), mended.end());
  if (repair.page() == kUtf8Page) {
    if (!isUtf8(text)) return std::nullopt;
  } else {
    if (!readName(repair.page(), text, buffers)) return std::nullopt;
    const guess::ReadingMarks marks = guess::marksOf(buffers.characters);
    if (marks.odd != 0 || marks.letters == 0) return std::nullopt;
    text = utf8Of(buffers.characters);
  }
  if (text == name || oddnessOf(text, buffers) >= oddnessOf(name, buffers)) return std::nullopt;
  return text;
}

// The names written together with a name, from the nearest out: a
// directory's own name with all below it, the names of a folder, and all
// below a folder. The folder of kTopFolder holds the names below the
// arguments; all below it are the whole walk.
enum class Scope : std::uint8_t { Own, Folder, Below };

class Planner {
 public:
  Planner(const std::vector<std::string>& names, const std::vector<std::size_t>& folders,
          bool repair)
      : names_(names), folders_(folders), contents_(names.size() + 1) {
    for (std::size_t i = 0; i < names.size(); ++i) contents_[slot(folders[i])].push_back(i);
    readings_.resize(names.size());
    respellings_.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (isForeignBytes(names[i])) {
        readings_[i] = readingsOf(names[i], buffers_);
      } else if (repair && !isAscii(names[i])) {
        respellings_[i] = respellingsOf(names[i], buffers_);
      }
    }
  }

  NameChange placeForeign(std::size_t i) {
    const std::vector<Reading>& readings = readings_[i];
    if (readings.empty()) return {NameChange::Kind::Left, {}};
    if (const Reading* only = onlyReading(readings)) return renamed(only->name);
    for (const auto& [scope, folder] : scopesOf(i)) {
      const std::uint8_t page = pageOf(scope, folder);
      if (page == 0) continue;
      // The page reads every name of the scope that reads in any page.
      return renamed(readingIn(readings, page)->name);
    }
    return {NameChange::Kind::Left, {}};
  }

  NameChange placeUtf8(std::size_t i) {
    const std::string& name = names_[i];
    const bool marked = std::get<0>(oddnessOf(name, buffers_)) != 0;
    for (const auto& [scope, folder] : scopesOf(i)) {
      const std::optional<guess::Repair>& chain = chainOf(scope, folder);
      if (!chain) continue;
      if (std::optional<std::string> mended = mendName(name, *chain, buffers_)) {
        return renamed(std::move(*mended));
      }
      break;
    }
    if (!marked) return {};
    const std::vector<Reading>& readings = respellings_[i];
    if (readings.empty()) return {};
    if (const Reading* only = onlyReading(readings)) return renamed(only->name);
    return {NameChange::Kind::Left, {}};
  }

 private:
  static NameChange renamed(std::string name) {
    return {NameChange::Kind::Renamed, std::move(name)};
  }

  std::size_t slot(std::size_t folder) const {
    return folder == kTopFolder ? names_.size() : folder;
  }

  std::vector<std::pair<Scope, std::size_t>> scopesOf(std::size_t i) const {
    std::vector<std::pair<Scope, std::size_t>> scopes;
    if (!contents_[i].empty()) scopes.emplace_back(Scope::Own, i);
    std::size_t folder = folders_[i];
    scopes.emplace_back(Scope::Folder, folder);
    while (true) {
      scopes.emplace_back(Scope::Below, folder);
      if (folder == kTopFolder) break;
      folder = folders_[folder];
    }
    return scopes;
  }

  void collectBelow(std::size_t folder, std::vector<std::size_t>& members) const {
    for (const std::size_t i : contents_[slot(folder)]) {
      members.push_back(i);
      if (!contents_[i].empty()) collectBelow(i, members);
    }
  }

  std::vector<std::size_t> membersOf(Scope scope, std::size_t folder) const {
    std::vector<std::size_t> members;
    if (scope == Scope::Own) members.push_back(folder);
    if (scope == Scope::Folder) {
      members = contents_[slot(folder)];
    } else {
      collectBelow(folder, members);
    }
    return members;
  }

  // The page of the scope's names that are not UTF-8, guessed over them
  // together, when it reads each of them that reads in any page and no
  // other page reads them all as well; else 0.
  std::uint8_t pageOf(Scope scope, std::size_t folder) {
    const auto key = std::make_pair(scope, slot(folder));
    if (const auto at = pages_.find(key); at != pages_.end()) return at->second;
    const std::vector<std::size_t> members = membersOf(scope, folder);
    std::string text;
    for (const std::size_t i : members) {
      if (isForeignBytes(names_[i])) text += names_[i] + "\n";
    }
    std::uint8_t page = 0;
    if (text.empty()) return pages_[key] = page;
    const guess::Guess guess = guess::guessPage(bytesOf(text), true);
    const bool named = guess.verdict == guess::Verdict::Page && isBytePage(guess.page);
    // Where the guess names no page, the page that reads them all (two that
    // both do and are no rivals read them alike).
    for (const std::uint8_t candidate : kNamePages) {
      if (named && candidate != guess.page) continue;
      if (!readsAll(readings_, members, candidate)) continue;
      if (hasRival(readings_, members, candidate, nullptr)) continue;
      page = candidate;
      break;
    }
    return pages_[key] = page;
  }

  // The chain the scope's UTF-8 names went through, found over them
  // together as the repair finds a text's, when it mends each of them that
  // some misreading mends and no other page reads them all as well.
  const std::optional<guess::Repair>& chainOf(Scope scope, std::size_t folder) {
    const auto key = std::make_pair(scope, slot(folder));
    if (const auto at = chains_.find(key); at != chains_.end()) return at->second;
    const std::vector<std::size_t> members = membersOf(scope, folder);
    std::string text;
    for (const std::size_t i : members) {
      if (isUtf8AboveAscii(names_[i])) text += names_[i] + "\n";
    }
    std::optional<guess::Repair> chain;
    if (!text.empty()) chain = guess::findRepair(bytesOf(text), true);
    if (chain && (chain->written != kUtf8Page || !fits(*chain, members))) chain.reset();
    // Else each misreading undone over the names, in the page the guess
    // names for its bytes or, where it names none, in each page; exactly
    // one chain must fit.
    if (!chain) {
      std::optional<guess::Repair> found;
      for (const std::uint8_t readAs : kSpellingPages) {
        const guess::Repair misreading{kUtf8Page, {{kUtf8Page, readAs}}};
        std::string undone;
        std::vector<std::uint8_t> bytes;
        for (const std::size_t i : members) {
          if (respellings_[i].empty() ||
              !guess::undoRepair(misreading, bytesOf(names_[i]), bytes)) {
            continue;
          }
          undone.append(bytes.begin(), bytes.end());
          undone += "\n";
        }
        if (undone.empty()) continue;
        const guess::Guess guess = guess::guessPage(bytesOf(undone), true);
        const bool named = guess.verdict == guess::Verdict::Page && isBytePage(guess.page);
        for (const std::uint8_t page : kNamePages) {
          if (named && page != guess.page) continue;
          const guess::Repair candidate{kUtf8Page, {{page, readAs}}};
          if (!fits(candidate, members)) continue;
          if (found && mendsOtherwise(*found, candidate, members)) {
            return chains_[key] = std::nullopt;
          }
          if (!found) found = candidate;
        }
      }
      chain = found;
    }
    return chains_[key] = std::move(chain);
  }

  // Whether the chain mends every member that some misreading mends, and no
  // other page reads them all as well and one of them differently.
  bool fits(const guess::Repair& chain, const std::vector<std::size_t>& members) {
    std::map<std::size_t, std::string> mended;
    for (const std::size_t i : members) {
      if (respellings_[i].empty()) continue;
      std::optional<std::string> name = mendName(names_[i], chain, buffers_);
      if (!name) return false;
      mended[i] = std::move(*name);
    }
    return !hasRival(respellings_, members, chain.page(), &mended);
  }

  bool mendsOtherwise(const guess::Repair& one, const guess::Repair& other,
                      const std::vector<std::size_t>& members) {
    for (const std::size_t i : members) {
      if (respellings_[i].empty()) continue;
      if (mendName(names_[i], one, buffers_) != mendName(names_[i], other, buffers_)) return true;
    }
    return false;
  }

  // Whether the page reads every member that reads in any page.
  static bool readsAll(const std::vector<std::vector<Reading>>& readings,
                       const std::vector<std::size_t>& members, std::uint8_t page) {
    for (const std::size_t i : members) {
      if (!readings[i].empty() && readingIn(readings[i], page) == nullptr) return false;
    }
    return true;
  }

  // Whether another page reads every member as well, and one of them
  // differently from the page taken (`taken`: the names it gives, else its
  // readings): then the names say too little to choose, and a wider scope
  // must. IBM's variant of PC Latin 2 is no rival of the common page.
  static bool hasRival(const std::vector<std::vector<Reading>>& readings,
                       const std::vector<std::size_t>& members, std::uint8_t page,
                       const std::map<std::size_t, std::string>* taken) {
    const auto twins = [](std::uint8_t a, std::uint8_t b) {
      return (a == kPcLatin2Page && b == kIbm852Page) || (a == kIbm852Page && b == kPcLatin2Page);
    };
    for (const std::uint8_t rival : kNamePages) {
      if (rival == page || twins(rival, page)) continue;
      bool readsEvery = true, differs = false;
      for (const std::size_t i : members) {
        if (readings[i].empty()) continue;
        const Reading* other = readingIn(readings[i], rival);
        if (other == nullptr) {
          readsEvery = false;
          break;
        }
        const Reading* own = readingIn(readings[i], page);
        const std::string& name = taken != nullptr ? taken->at(i) : own->name;
        if (other->name != name) differs = true;
      }
      if (readsEvery && differs) return true;
    }
    return false;
  }

  const std::vector<std::string>& names_;
  const std::vector<std::size_t>& folders_;
  std::vector<std::vector<std::size_t>> contents_;  // of each directory's name; last, the top
  std::vector<std::vector<Reading>> readings_;
  std::vector<std::vector<Reading>> respellings_;
  std::map<std::pair<Scope, std::size_t>, std::uint8_t> pages_;
  std::map<std::pair<Scope, std::size_t>, std::optional<guess::Repair>> chains_;
  guess::ReadingBuffers buffers_;
};

}  // namespace

std::vector<NameChange> planNames(const std::vector<std::string>& names,
                                  const std::vector<std::size_t>& folders, std::uint8_t page,
                                  bool repair) {
  std::vector<NameChange> changes(names.size());
  guess::ReadingBuffers buffers;
  Planner planner(names, folders, repair);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (isForeignBytes(names[i]) && page != 0) {
      changes[i] = readName(page, names[i], buffers)
                       ? NameChange{NameChange::Kind::Renamed, utf8Of(buffers.characters)}
                       : NameChange{NameChange::Kind::Left, {}};
    } else if (isForeignBytes(names[i])) {
      changes[i] = planner.placeForeign(i);
    } else if (repair && !isAscii(names[i])) {
      changes[i] = planner.placeUtf8(i);
    }
  }
  return changes;
}

}  // namespace tranko
