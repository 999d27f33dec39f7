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

namespace tranko {

enum class Accent : std::uint8_t { Ring = 1, Caron = 2, Acute = 3, Diaeresis = 4, Circumflex = 5 };

struct Letter {
  char base;             // the ASCII letter under the accent; its case is the letter's case
  Accent accent;         //
  std::string_view tex;  // the TeX sequence that typesets the letter
  std::array<std::uint8_t, 5> bytes;  // its byte in pages 2, 3, 4, 5 and 6
};

// Internal codes 128 to 171, in order; page 1 uses the internal codes themselves.
inline constexpr std::uint8_t kFirstLetter = 128;
inline constexpr std::size_t kLetterCount = 44;
inline constexpr std::uint8_t kLastLetter = kFirstLetter + kLetterCount - 1;

// clang-format off
inline constexpr std::array<Letter, kLetterCount> kLetters = {{
    //                                          page 2  page 3  page 4  page 5  page 6
    {'C', Accent::Caron,      "\\v{C}",        {0xAC,   0xC8,   0xE3,   0xAB,   0x83}},  // 0x80
    {'u', Accent::Diaeresis,  "\\\"u",         {0x81,   0xFC,   0xC8,   0x81,   0xFC}},  // 0x81
    {'e', Accent::Acute,      "\\'e",          {0x82,   0xE9,   0xD7,   0x82,   0xE9}},  // 0x82
    {'d', Accent::Caron,      "\\softd{}",     {0xD4,   0xEF,   0xC4,   0xD4,   0xA4}},  // 0x83
    {'a', Accent::Diaeresis,  "\\\"a",         {0x84,   0xE4,   0xD1,   0x84,   0xE4}},  // 0x84
    {'D', Accent::Caron,      "\\v{D}",        {0xD2,   0xCF,   0xE4,   0xD2,   0x84}},  // 0x85
    {'T', Accent::Caron,      "\\v{T}",        {0x9B,   0xAB,   0xF4,   0x9B,   0x94}},  // 0x86
    {'c', Accent::Caron,      "\\v{c}",        {0x9F,   0xE8,   0xC3,   0x9F,   0xA3}},  // 0x87
    {'e', Accent::Caron,      "\\v{e}",        {0xD8,   0xEC,   0xC5,   0xD8,   0xA5}},  // 0x88
    {'E', Accent::Caron,      "\\v{E}",        {0xB7,   0xCC,   0xE5,   0xB7,   0x85}},  // 0x89
    {'L', Accent::Acute,      "\\'L",          {0x91,   0xC5,   0xEB,   0x91,   0x88}},  // 0x8A
    {'I', Accent::Acute,      "\\'I",          {0xD6,   0xCD,   0xE9,   0xD6,   0xCD}},  // 0x8B
    {'l', Accent::Caron,      "\\softl{}",     {0x96,   0xB5,   0xCC,   0x96,   0xA9}},  // 0x8C
    {'l', Accent::Acute,      "\\'l",          {0x92,   0xE5,   0xCB,   0x92,   0xA8}},  // 0x8D
    {'A', Accent::Diaeresis,  "\\\"A",         {0x8E,   0xC4,   0xF1,   0x8E,   0xC4}},  // 0x8E
    {'A', Accent::Acute,      "\\'A",          {0xB5,   0xC1,   0xE1,   0xB5,   0xC1}},  // 0x8F
    {'E', Accent::Acute,      "\\'E",          {0x90,   0xC9,   0xF7,   0x90,   0xC9}},  // 0x90
    {'z', Accent::Caron,      "\\v{z}",        {0xA7,   0xBE,   0xDA,   0xA6,   0xBA}},  // 0x91
    {'Z', Accent::Caron,      "\\v{Z}",        {0xA6,   0xAE,   0xFA,   0xA5,   0x9A}},  // 0x92
    {'o', Accent::Circumflex, "\\^o",          {0x93,   0xF4,   0xD0,   0x93,   0xF4}},  // 0x93
    {'o', Accent::Diaeresis,  "\\\"o",         {0x94,   0xF6,   0xCD,   0x94,   0xF6}},  // 0x94
    {'O', Accent::Acute,      "\\'O",          {0xE0,   0xD3,   0xEF,   0xE0,   0xD3}},  // 0x95
    {'u', Accent::Ring,       "\\accent23u",   {0x85,   0xF9,   0xCA,   0x85,   0xB7}},  // 0x96
    {'U', Accent::Acute,      "\\'U",          {0xE9,   0xDA,   0xF5,   0xE9,   0xDA}},  // 0x97
    {'y', Accent::Acute,      "\\'y",          {0xEC,   0xFD,   0xD9,   0xEC,   0xFD}},  // 0x98
    {'O', Accent::Diaeresis,  "\\\"O",         {0x99,   0xD6,   0xED,   0x99,   0xD6}},  // 0x99
    {'U', Accent::Diaeresis,  "\\\"U",         {0x9A,   0xDC,   0xE8,   0x9A,   0xDC}},  // 0x9A
    {'S', Accent::Caron,      "\\v{S}",        {0xE6,   0xA9,   0xF3,   0xE6,   0x92}},  // 0x9B
    {'L', Accent::Caron,      "\\softL{}",     {0x95,   0xA5,   0xEC,   0x95,   0x89}},  // 0x9C
    {'Y', Accent::Acute,      "\\'Y",          {0xED,   0xDD,   0xF9,   0xED,   0xDD}},  // 0x9D
    {'R', Accent::Caron,      "\\v{R}",        {0xFC,   0xD8,   0xF2,   0xFD,   0x90}},  // 0x9E
    {'t', Accent::Caron,      "\\softt{}",     {0x9C,   0xBB,   0xD4,   0x9C,   0xB4}},  // 0x9F
    {'a', Accent::Acute,      "\\'a",          {0xA0,   0xE1,   0xC1,   0xA0,   0xE1}},  // 0xA0
    {'i', Accent::Acute,      "\\'{\\i}",      {0xA1,   0xED,   0xC9,   0xA1,   0xED}},  // 0xA1
    {'o', Accent::Acute,      "\\'o",          {0xA2,   0xF3,   0xCF,   0xA2,   0xF3}},  // 0xA2
    {'u', Accent::Acute,      "\\'u",          {0xA3,   0xFA,   0xD5,   0xA3,   0xFA}},  // 0xA3
    {'n', Accent::Caron,      "\\v{n}",        {0xE5,   0xF2,   0xCE,   0xE5,   0xAC}},  // 0xA4
    {'N', Accent::Caron,      "\\v{N}",        {0xD5,   0xD2,   0xEE,   0xD5,   0x8C}},  // 0xA5
    {'U', Accent::Ring,       "\\accent23U",   {0xDE,   0xD9,   0xEA,   0xDE,   0x97}},  // 0xA6
    {'O', Accent::Circumflex, "\\^O",          {0xE2,   0xD4,   0xF0,   0xE2,   0xD4}},  // 0xA7
    {'s', Accent::Caron,      "\\v{s}",        {0xE7,   0xB9,   0xD3,   0xE7,   0xB2}},  // 0xA8
    {'r', Accent::Caron,      "\\v{r}",        {0xFD,   0xF8,   0xD2,   0xFE,   0xB0}},  // 0xA9
    {'r', Accent::Acute,      "\\'r",          {0xEA,   0xE0,   0xC6,   0xEA,   0xAF}},  // 0xAA
    {'R', Accent::Acute,      "\\'R",          {0xE8,   0xC0,   0xE6,   0xE8,   0x8F}},  // 0xAB
}};
// clang-format on

inline constexpr std::uint8_t kFirstPage = 1;  // byte pages are 1 to 6; page 0 is TeX
inline constexpr std::uint8_t kLastPage = 6;
inline constexpr std::uint8_t kTeXPage = 0;

constexpr bool isLetterCode(unsigned code) {
  return code >= kFirstLetter && code <= kLastLetter;
}

constexpr std::uint8_t letterCode(std::size_t index) {
  return static_cast<std::uint8_t>(kFirstLetter + index);
}

constexpr const Letter& letterOf(std::uint8_t code) {
  return kLetters[code - kFirstLetter];
}

// The byte that a byte page (1 to 6) uses for the letter with the given index.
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
