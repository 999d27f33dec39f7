/*
 * Finds a character's entry by binary search, so the table must stay sorted by character; the
 * entry found may be a later one, hence the equality test.
 */
#include "codepages/transliteration.h"

#include <algorithm>

#include "codepages/transliteration_table.h"

namespace tranko {

const Transliteration* findTransliteration(char32_t character) {
  const auto* found = std::lower_bound(
      kTransliterations.begin(), kTransliterations.end(), character,
      [](const Transliteration& entry, char32_t c) { return entry.character < c; });
  return found != kTransliterations.end() && found->character == character ? found : nullptr;
}

}  // namespace tranko
