// The forms a character may be written as where the output page lacks it:
// the letter with a near mark or without its marks, a plain ASCII spelling.
// The table itself is generated (transliteration_table.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tranko {

struct Transliteration {
  char32_t character;
  // The forms, most preferred first, separated by tabs. A form is plain ASCII
  // (maybe empty: the character is dropped) or one character that has an
  // entry of its own; the last form is always plain ASCII.
  std::u32string_view forms;
};

// Walks the forms of one entry in order of preference.
class FallbackForms {
 public:
  constexpr FallbackForms() = default;
  constexpr explicit FallbackForms(std::u32string_view forms) : rest_(forms), done_(false) {}

  constexpr bool empty() const { return done_; }

  // The next form; call only while not empty().
  constexpr std::u32string_view next() {
    const std::size_t tab = rest_.find(U'\t');
    const std::u32string_view form = rest_.substr(0, tab);
    if (tab == std::u32string_view::npos) {
      done_ = true;
      rest_ = {};
    } else {
      rest_.remove_prefix(tab + 1);
    }
    return form;
  }

 private:
  std::u32string_view rest_;
  bool done_ = true;
};

// The entry of the character, or nullptr when the table has no form for it.
const Transliteration* findTransliteration(char32_t character);

// The forms of the character; empty when it has none.
inline FallbackForms fallbackForms(char32_t character) {
  const Transliteration* entry = findTransliteration(character);
  return entry ? FallbackForms(entry->forms) : FallbackForms();
}

// The first form whose every character the page has, as has(char32_t) says;
// nothing when the page has none of them.
template <class Has>
std::optional<std::u32string_view> nearestForm(char32_t character, Has has) {
  for (FallbackForms forms = fallbackForms(character); !forms.empty();) {
    const std::u32string_view form = forms.next();
    if (std::all_of(form.begin(), form.end(), has)) return form;
  }
  return std::nullopt;
}

}  // namespace tranko
