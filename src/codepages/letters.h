// The alphabet: the 44 accented Czech and Slovak letters, written once.
//
// Every other table of the program (decode and encode tables of the byte
// pages, the case and alphabet passes, the TeX sequences and the TeX letter
// resolution) is derived from this one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codepages/pages.h"

namespace tranko {

enum class Accent : std::uint8_t { Ring = 1, Caron = 2, Acute = 3, Diaeresis = 4, Circumflex = 5 };

struct Letter {
  char base;             // the ASCII letter under the accent; its case is the letter's case
  Accent accent;         //
  char32_t unicode;      // the precomposed Unicode character
  std::string_view tex;  // the TeX sequence that typesets the letter
  std::array<std::uint8_t, 5> bytes;  // its byte in pages 2, 3, 4, 5 and 6
};

// Internal codes 128 to 171, in order; page 1 uses the internal codes themselves.
inline constexpr std::uint8_t kFirstLetter = 128;
inline constexpr std::size_t kLetterCount = 44;
inline constexpr std::uint8_t kLastLetter = kFirstLetter + kLetterCount - 1;

// clang-format off
inline constexpr std::array<Letter, kLetterCount> kLetters = {{
    //                       Unicode    TeX              page 2  page 3  page 4  page 5  page 6
    {'C', Accent::Caron,     U'\u010C', "\\v{C}",       {0xAC,   0xC8,   0xE3,   0xAB,   0x83}},  // 0x80
    {'u', Accent::Diaeresis, U'\u00FC', "\\\"u",        {0x81,   0xFC,   0xC8,   0x81,   0xFC}},  // 0x81
    {'e', Accent::Acute,     U'\u00E9', "\\'e",         {0x82,   0xE9,   0xD7,   0x82,   0xE9}},  // 0x82
    {'d', Accent::Caron,     U'\u010F', "\\softd{}",    {0xD4,   0xEF,   0xC4,   0xD4,   0xA4}},  // 0x83
    {'a', Accent::Diaeresis, U'\u00E4', "\\\"a",        {0x84,   0xE4,   0xD1,   0x84,   0xE4}},  // 0x84
    {'D', Accent::Caron,     U'\u010E', "\\v{D}",       {0xD2,   0xCF,   0xE4,   0xD2,   0x84}},  // 0x85
    {'T', Accent::Caron,     U'\u0164', "\\v{T}",       {0x9B,   0xAB,   0xF4,   0x9B,   0x94}},  // 0x86
    {'c', Accent::Caron,     U'\u010D', "\\v{c}",       {0x9F,   0xE8,   0xC3,   0x9F,   0xA3}},  // 0x87
    {'e', Accent::Caron,     U'\u011B', "\\v{e}",       {0xD8,   0xEC,   0xC5,   0xD8,   0xA5}},  // 0x88
    {'E', Accent::Caron,     U'\u011A', "\\v{E}",       {0xB7,   0xCC,   0xE5,   0xB7,   0x85}},  // 0x89
    {'L', Accent::Acute,     U'\u0139', "\\'L",         {0x91,   0xC5,   0xEB,   0x91,   0x88}},  // 0x8A
    {'I', Accent::Acute,     U'\u00CD', "\\'I",         {0xD6,   0xCD,   0xE9,   0xD6,   0xCD}},  // 0x8B
    {'l', Accent::Caron,     U'\u013E', "\\softl{}",    {0x96,   0xB5,   0xCC,   0x96,   0xA9}},  // 0x8C
    {'l', Accent::Acute,     U'\u013A', "\\'l",         {0x92,   0xE5,   0xCB,   0x92,   0xA8}},  // 0x8D
    {'A', Accent::Diaeresis, U'\u00C4', "\\\"A",        {0x8E,   0xC4,   0xF1,   0x8E,   0xC4}},  // 0x8E
    {'A', Accent::Acute,     U'\u00C1', "\\'A",         {0xB5,   0xC1,   0xE1,   0xB5,   0xC1}},  // 0x8F
    {'E', Accent::Acute,     U'\u00C9', "\\'E",         {0x90,   0xC9,   0xF7,   0x90,   0xC9}},  // 0x90
    {'z', Accent::Caron,     U'\u017E', "\\v{z}",       {0xA7,   0xBE,   0xDA,   0xA6,   0xBA}},  // 0x91
    {'Z', Accent::Caron,     U'\u017D', "\\v{Z}",       {0xA6,   0xAE,   0xFA,   0xA5,   0x9A}},  // 0x92
    {'o', Accent::Circumflex, U'\u00F4', "\\^o",         {0x93,   0xF4,   0xD0,   0x93,   0xF4}},  // 0x93
    {'o', Accent::Diaeresis, U'\u00F6', "\\\"o",        {0x94,   0xF6,   0xCD,   0x94,   0xF6}},  // 0x94
    {'O', Accent::Acute,     U'\u00D3', "\\'O",         {0xE0,   0xD3,   0xEF,   0xE0,   0xD3}},  // 0x95
    {'u', Accent::Ring,      U'\u016F', "\\accent23u",  {0x85,   0xF9,   0xCA,   0x85,   0xB7}},  // 0x96
    {'U', Accent::Acute,     U'\u00DA', "\\'U",         {0xE9,   0xDA,   0xF5,   0xE9,   0xDA}},  // 0x97
    {'y', Accent::Acute,     U'\u00FD', "\\'y",         {0xEC,   0xFD,   0xD9,   0xEC,   0xFD}},  // 0x98
    {'O', Accent::Diaeresis, U'\u00D6', "\\\"O",        {0x99,   0xD6,   0xED,   0x99,   0xD6}},  // 0x99
    {'U', Accent::Diaeresis, U'\u00DC', "\\\"U",        {0x9A,   0xDC,   0xE8,   0x9A,   0xDC}},  // 0x9A
    {'S', Accent::Caron,     U'\u0160', "\\v{S}",       {0xE6,   0xA9,   0xF3,   0xE6,   0x92}},  // 0x9B
    {'L', Accent::Caron,     U'\u013D', "\\softL{}",    {0x95,   0xA5,   0xEC,   0x95,   0x89}},  // 0x9C
    {'Y', Accent::Acute,     U'\u00DD', "\\'Y",         {0xED,   0xDD,   0xF9,   0xED,   0xDD}},  // 0x9D
    {'R', Accent::Caron,     U'\u0158', "\\v{R}",       {0xFC,   0xD8,   0xF2,   0xFD,   0x90}},  // 0x9E
    {'t', Accent::Caron,     U'\u0165', "\\softt{}",    {0x9C,   0xBB,   0xD4,   0x9C,   0xB4}},  // 0x9F
    {'a', Accent::Acute,     U'\u00E1', "\\'a",         {0xA0,   0xE1,   0xC1,   0xA0,   0xE1}},  // 0xA0
    {'i', Accent::Acute,     U'\u00ED', "\\'{\\i}",     {0xA1,   0xED,   0xC9,   0xA1,   0xED}},  // 0xA1
    {'o', Accent::Acute,     U'\u00F3', "\\'o",         {0xA2,   0xF3,   0xCF,   0xA2,   0xF3}},  // 0xA2
    {'u', Accent::Acute,     U'\u00FA', "\\'u",         {0xA3,   0xFA,   0xD5,   0xA3,   0xFA}},  // 0xA3
    {'n', Accent::Caron,     U'\u0148', "\\v{n}",       {0xE5,   0xF2,   0xCE,   0xE5,   0xAC}},  // 0xA4
    {'N', Accent::Caron,     U'\u0147', "\\v{N}",       {0xD5,   0xD2,   0xEE,   0xD5,   0x8C}},  // 0xA5
    {'U', Accent::Ring,      U'\u016E', "\\accent23U",  {0xDE,   0xD9,   0xEA,   0xDE,   0x97}},  // 0xA6
    {'O', Accent::Circumflex, U'\u00D4', "\\^O",         {0xE2,   0xD4,   0xF0,   0xE2,   0xD4}},  // 0xA7
    {'s', Accent::Caron,     U'\u0161', "\\v{s}",       {0xE7,   0xB9,   0xD3,   0xE7,   0xB2}},  // 0xA8
    {'r', Accent::Caron,     U'\u0159', "\\v{r}",       {0xFD,   0xF8,   0xD2,   0xFE,   0xB0}},  // 0xA9
    {'r', Accent::Acute,     U'\u0155', "\\'r",         {0xEA,   0xE0,   0xC6,   0xEA,   0xAF}},  // 0xAA
    {'R', Accent::Acute,     U'\u0154', "\\'R",         {0xE8,   0xC0,   0xE6,   0xE8,   0x8F}},  // 0xAB
}};
// clang-format on

constexpr bool isLetterCode(unsigned code) {
  return code >= kFirstLetter && code <= kLastLetter;
}

constexpr std::uint8_t letterCode(std::size_t index) {
  return static_cast<std::uint8_t>(kFirstLetter + index);
}

constexpr const Letter& letterOf(std::uint8_t code) {
  return kLetters[code - kFirstLetter];
}

// The byte that page 1 to 6 uses for the letter with the given index; the
// pages after them place the letters as their charts say.
constexpr std::uint8_t letterByte(std::size_t index, std::uint8_t page) {
  return page == 1 ? letterCode(index) : kLetters[index].bytes[page - 2];
}

constexpr bool isCapital(const Letter& letter) {
  return letter.base >= 'A' && letter.base <= 'Z';
}

// The internal code of the letter with this accent on this base letter, or 0.
constexpr std::uint8_t findLetter(Accent accent, char base) {
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    if (kLetters[i].accent == accent && kLetters[i].base == base) return letterCode(i);
  }
  return 0;
}

}  // namespace tranko
