/*
 * Writes text as LaTeX in one pass: runs of ASCII are copied in bulk, and any other character is
 * decoded and tried first as a command, then by the rule, then as its own bytes. The flush is
 * tested before each step, so the last step may go past it by what one character writes, which the
 * extra room in the output takes.
 */
#include "tex/latex_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "codepages/latex_command_table.h"
#include "codepages/latex_commands.h"
#include "codepages/transliteration.h"
#include "codepages/utf8.h"

namespace tranko {
namespace {

// The room kept past the flush point rests on this bound and the next.
static_assert(std::all_of(kLatexCommands.begin(), kLatexCommands.end(),
                          [](const LatexCommand& entry) {
                            return entry.command.size() <= kLongestLatexOutput;
                          }));
static_assert(kLongestReplacement <= kLongestLatexOutput);

// Given to nearestForm as the test of what can be written, so that appendForm finds a command for
// each part beyond ASCII.
bool hasCommand(char32_t c) {
  return c < 0x80 || !latexCommandOf(c).empty();
}

// Appends what the character is written as, ASCII or its command.
void appendForm(char32_t c, std::uint8_t* out, std::size_t& length) {
  if (c < 0x80) {
    out[length++] = static_cast<std::uint8_t>(c);
    return;
  }
  const std::string_view command = latexCommandOf(c);
  std::memcpy(out + length, command.data(), command.size());
  length += command.size();
}

// A character without a command, written as the rule says; false when the
// rule keeps it (the run stops with it counted).
bool replace(char32_t c, const LackingRule& rule, std::uint8_t* out, std::size_t& length,
             CharacterCounts& counts) {
  if (rule.nearest) {
    // Counted before the outcome is known; a dropped mark and a '?' count too, and only the way on
    // to the fill text takes it back.
    ++counts.transliterated;
    // A mark after its letter (decomposed text) goes, the letter stays.
    if (isCombiningMark(c)) return true;
    if (const auto form = nearestForm(c, hasCommand)) {
      std::size_t formLength = 0;
      for (const char32_t part : *form) {
        formLength += part < 0x80 ? 1 : latexCommandOf(part).size();
      }
      // The form is measured before any of it is written, so one that is too long leaves no
      // partial output and is treated as if there were none.
      if (formLength <= kLongestLatexOutput) {
        for (const char32_t part : *form) appendForm(part, out, length);
        return true;
      }
    }
    if (!rule.fill) {
      out[length++] = '?';
      return true;
    }
    --counts.transliterated;
  }
  if (!rule.fill) return false;
  ++counts.filled;
  std::memcpy(out + length, rule.fillText.text.data(), rule.fillText.length);
  length += rule.fillText.length;
  return true;
}

}  // namespace

LatexWritten writeLatex(std::span<const std::uint8_t> text, const LackingRule& rule,
                        std::span<std::uint8_t> out, std::size_t flushAt) {
  assert(out.size() >= flushAt + kLongestLatexOutput);
  LatexWritten written;
  std::size_t i = 0;
  std::size_t length = 0;
  while (i < text.size() && length <= flushAt) {
    // A run of ASCII is copied whole, up to the flush.
    if (text[i] < 0x80) {
      std::size_t end = i;
      // One byte past the flush at most: with flushAt 10 and length 4 the run takes up to 7 bytes,
      // and length 11 ends the loop.
      const std::size_t limit = std::min(text.size(), i + (flushAt + 1 - length));
      while (end < limit && text[end] < 0x80) ++end;
      std::memcpy(out.data() + length, text.data() + i, end - i);
      length += end - i;
      i = end;
      continue;
    }
    const Utf8Character character = decodeUtf8(text.data() + i, text.size() - i);
    // A length of 0 means no valid character starts here; one byte goes through and decoding tries
    // again at the next.
    if (character.length == 0) {
      out[length++] = text[i++];
      continue;
    }
    if (!latexCommandOf(character.value).empty()) {
      appendForm(character.value, out.data(), length);
    } else if (!replace(character.value, rule, out.data(), length, written.counts)) {
      ++written.counts.unconvertible;
      std::memcpy(out.data() + length, text.data() + i, character.length);
      length += character.length;
    }
    i += character.length;
  }
  written.consumed = i;
  written.produced = length;
  return written;
}

}  // namespace tranko
