// Upper case, lower case and plain ASCII letters, on the internal code.
#pragma once

#include "codepages/code_tables.h"

namespace tranko {

// Byte 248 is the one byte outside the letters that the passes change: all
// three turn it into 183.
inline constexpr std::uint8_t kDegreeByte = 248;
inline constexpr std::uint8_t kDegreeReplacement = 183;

enum class CaseTarget { Upper, Lower };

constexpr ByteTable buildCaseTable(CaseTarget target) {
  ByteTable table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = static_cast<std::uint8_t>(b);
  const bool upper = target == CaseTarget::Upper;
  for (char c = 'a'; c <= 'z'; ++c) {
    const char capital = static_cast<char>(c - 'a' + 'A');
    if (upper)
      table[static_cast<std::uint8_t>(c)] = static_cast<std::uint8_t>(capital);
    else
      table[static_cast<std::uint8_t>(capital)] = static_cast<std::uint8_t>(c);
  }
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    const Letter& letter = kLetters[i];
    if (isCapital(letter) == upper) continue;  // already in the wanted case
    const char mate = upper ? static_cast<char>(letter.base - 'a' + 'A')
                            : static_cast<char>(letter.base - 'A' + 'a');
    table[letterCode(i)] = findLetter(letter.accent, mate);
  }
  table[kDegreeByte] = kDegreeReplacement;
  return table;
}

constexpr ByteTable buildAlphabetTable() {
  ByteTable table{};
  for (unsigned b = 0; b < 256; ++b) table[b] = static_cast<std::uint8_t>(b);
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    table[letterCode(i)] = static_cast<std::uint8_t>(kLetters[i].base);
  }
  table[kDegreeByte] = kDegreeReplacement;
  return table;
}

inline constexpr ByteTable kUpperTable = buildCaseTable(CaseTarget::Upper);
inline constexpr ByteTable kLowerTable = buildCaseTable(CaseTarget::Lower);
inline constexpr ByteTable kAlphabetTable = buildAlphabetTable();

// The passes the options ask for. Upper and lower case together cancel out.
struct Passes {
  bool upper = false;
  bool lower = false;
  bool alphabet = false;
};

// The passes applied to one internal code, in the order a run applies them.
constexpr std::uint8_t applyPasses(const Passes& passes, std::uint8_t code) {
  if (passes.upper && !passes.lower) code = kUpperTable[code];
  if (passes.lower && !passes.upper) code = kLowerTable[code];
  if (passes.alphabet) code = kAlphabetTable[code];
  return code;
}

}  // namespace tranko
