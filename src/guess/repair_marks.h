// The marks a misreading leaves in a text: signs and letters that Czech and
// Slovak text does not have, signs in the middle of words, and accented
// capitals after small letters.
#pragma once

#include <cstddef>
#include <span>

namespace tranko::guess {

struct ReadingMarks {
  std::size_t above = 0;    // characters above ASCII
  std::size_t letters = 0;  // of them, letters of the alphabet
  std::size_t odd = 0;      // characters that point to a misreading
  std::size_t quoted = 0;   // letters of neighbouring languages: rare, but no sign
};

ReadingMarks marksOf(std::span<const char32_t> characters);

}  // namespace tranko::guess
