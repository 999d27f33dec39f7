// A text read through one candidate page.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tranko::guess {

// What a byte or a sequence reads as when it is no character of the page.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// Scratch room that readings reuse from one call to the next.
struct ReadingBuffers {
  std::vector<char32_t> characters;
  std::vector<std::uint8_t> work;
};

// The characters the bytes read as in the page (a byte page, TeX or UTF-8),
// into `buffers.characters`.
void readAs(std::uint8_t page, std::span<const std::uint8_t> bytes, ReadingBuffers& buffers);

}  // namespace tranko::guess
