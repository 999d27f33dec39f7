/*
 * Builds the text by walking the finder's records in the order of the kinds, so a run without
 * problems gives an empty string. Each example is named by its character, where that can be shown,
 * and by its code.
 */
#include "run/problem_lines.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "cli/usage.h"
#include "codepages/utf8.h"

namespace tranko {
namespace {

// Indexed by ProblemKind.
constexpr std::array<std::string_view, kProblemKinds> kKindNames = {
    "Non-alphabet characters",    "Written as the nearest the page has",
    "Written as the fill text",   "Looking like letters of the output page",
    "Lacking in the output page", "Malformed UTF-8",
};

// Controls and invisible format characters (a bidirectional override would
// turn the rest of the line around) are named by their code alone.
constexpr bool shownItself(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0xFEFF) return false;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  // Surrogates and values past U+10FFFF have no valid UTF-8, so they are kept from utf8Sequence().
  return !(c >= 0x2060 && c <= 0x206F) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

std::string nameOf(const ProblemCharacter& character) {
  std::string name;
  // With character 0 the name is the code alone: a byte 0x81 that stands for no character gives
  // `byte 0x81`.
  if (character.character != 0 && shownItself(character.character)) {
    name += utf8Sequence(character.character).view();
    name += ' ';
  }
  // Room for the longest code: even a full 32-bit value gives `U+` and eight digits, ten
  // characters and the ending zero.
  char code[16];
  if (character.isByte) {
    std::snprintf(code, sizeof code, "byte 0x%02X", static_cast<unsigned>(character.byte));
  } else {
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character.character));
  }
  return name + code;
}

}  // namespace

std::string problemLines(const ProblemFinder& finder) {
  return problemLines(finder.records());
}

std::string problemLines(const ProblemRecords& records, std::string_view indent) {
  std::string lines;
  for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
    // The records and kKindNames share one index, so their orders must agree.
    const ProblemRecord& record = records[kind];
    if (record.count == 0) continue;
    lines += indent;
    lines += kKindNames[kind];
    lines += ": ";
    for (std::size_t i = 0; i < record.exampleCount; ++i) {
      if (i > 0) lines += ", ";
      lines += nameOf(record.examples[i]);
    }
    if (record.moreExamples) lines += ", ...";
    lines += "; first at line " + std::to_string(record.first.line) + ", column " +
             std::to_string(record.first.column) + kLineEnd;
  }
  return lines;
}

}  // namespace tranko
