/*
 * Converts a text one simple step at a time, so that the result can be compared with faster
 * kernels. Where neither page is UTF-8, the text goes through in blocks: each is decoded to
 * internal codes, changed in place by the passes and encoded. Where UTF-8 is a side, the whole
 * text becomes a list of items, which the passes change and the encoder writes out. TeX input
 * takes the block reader on both paths, since its decoder needs unread text carried from one block
 * to the next. Output and counts gather in one result.
 */
#include "reference/reference_kernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepages/byte_charts.h"
#include "codepages/case_passes.h"
#include "codepages/utf8.h"
#include "convert/buffers.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_sequences.h"

namespace tranko::reference {
namespace {

void applyTable(const ByteTable& table, std::span<std::uint8_t> work) {
  for (std::uint8_t& b : work) b = table[b];
}

// What the work buffer of TeX input holds for a raw byte above 127 when the
// output is UTF-8: any code from 172 up, which no letter has.
constexpr std::uint8_t kRawByte = 0xFF;

// A unit of text on the way through UTF-8.
struct Item {
  // The two failures must stay apart, because they are written differently: a malformed byte is
  // copied to the output as it came, while a byte without a character becomes the replacement
  // character.
  enum Kind { Character, NoCharacter, Malformed } kind;
  char32_t character = 0;  // Character
  std::uint8_t byte = 0;   // NoCharacter and Malformed: the byte as it came
};

// A byte above 127 is tried first as a letter code, then in the page's chart, where a zero entry
// means no character. The chart starts at byte 128, so byte 160 is entry 32; the test for ASCII
// must come first to keep that index in range.
std::vector<Item> itemsOfBytes(std::uint8_t page, std::string_view text) {
  const PageTables pages = buildPageTables(page, kTeXPage);
  std::vector<Item> items;
  for (const char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    const std::uint8_t code = pages.decode[b];
    if (b < 128) {
      items.push_back({Item::Character, b});
    } else if (isLetterCode(code)) {
      items.push_back({Item::Character, letterOf(code).unicode});
    } else if (const char32_t charted = chartOf(page)[b - 128]) {
      items.push_back({Item::Character, charted});
    } else {
      items.push_back({Item::NoCharacter, 0, b});
    }
  }
  return items;
}

std::vector<Item> itemsOfUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::vector<Item> items;
  for (std::size_t p = 0; p < text.size();) {
    const Utf8Character next = decodeUtf8(bytes + p, text.size() - p);
    // Length 0 marks malformed input. Stepping over a single byte keeps the loop moving and gives
    // each bad byte its own item and its own count.
    if (next.length == 0) {
      items.push_back({Item::Malformed, 0, bytes[p]});
      ++p;
      continue;
    }
    // An ASCII base and a two-byte combining mark take three bytes, hence the test on p + 2. For
    // "z\xCC\x8C" the pair z and U+030C composes to U+017E and p moves by 3. If nothing composes,
    // the base is stored alone and the mark is read as a character of its own in the next turn.
    if (next.value < 128 && p + 2 < text.size()) {
      const Utf8Character mark = decodeUtf8(bytes + p + 1, text.size() - p - 1);
      if (mark.length == 2) {
        if (const std::uint8_t letter = composeLetter(bytes[p], mark.value)) {
          items.push_back({Item::Character, letterOf(letter).unicode});
          p += 3;
          continue;
        }
      }
    }
    items.push_back({Item::Character, next.value});
    p += next.length;
  }
  return items;
}

// Expects the codes from decodedCodes, where a raw byte above 127 has become kRawByte. That is no
// letter code, so it ends up as NoCharacter; the item then holds the mark, not the byte of the
// input.
std::vector<Item> itemsOfCodes(std::string_view codes) {
  std::vector<Item> items;
  for (const char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 128) {
      items.push_back({Item::Character, code});
    } else if (isLetterCode(code)) {
      items.push_back({Item::Character, letterOf(code).unicode});
    } else {
      items.push_back({Item::NoCharacter, 0, code});
    }
  }
  return items;
}

void applyPasses(const Passes& passes, std::vector<Item>& items) {
  for (Item& item : items) {
    if (item.kind != Item::Character) continue;
    // The passes work on internal codes, so a character is translated to its code and back. Code 0
    // stands for a character that is no letter, and also for NUL; both are left as they are.
    const std::uint8_t code = item.character < 128 ? static_cast<std::uint8_t>(item.character)
                                                   : letterOfCharacter(item.character);
    if (code == 0) continue;
    const std::uint8_t changed = tranko::applyPasses(passes, code);
    // A pass may give an ASCII code instead of a letter code, and such a code is its own
    // character.
    item.character = isLetterCode(changed) ? letterOf(changed).unicode : changed;
  }
}

void appendUtf8(std::string& out, char32_t character) {
  out += utf8Sequence(character).view();
}

void encodeItems(std::uint8_t page, const std::vector<Item>& items, Conversion& result) {
  const PageTables pages = buildPageTables(kTeXPage, page);
  for (const Item& item : items) {
    // The malformed byte is written unchanged for each output page, but the count depends on the
    // page: unconvertible for TeX, otherwise outside the alphabet. A collision is possible only in
    // a byte page, where the copied byte may read as a letter; in UTF-8 output it is not tested.
    if (item.kind == Item::Malformed) {
      result.output += static_cast<char>(item.byte);
      if (page == kTeXPage) {
        ++result.counts.unconvertible;
      } else {
        ++result.counts.nonAlphabet;
        if (page != kUtf8Page) result.counts.collisions += pages.outputLetters[item.byte];
      }
      continue;
    }
    if (item.kind == Item::NoCharacter) {  // only a byte page or TeX into UTF-8
      appendUtf8(result.output, kReplacementCharacter);
      ++result.counts.unconvertible;
      continue;
    }
    const char32_t c = item.character;
    const std::uint8_t letter = letterOfCharacter(c);
    if (page == kUtf8Page) {
      appendUtf8(result.output, c);
    } else if (c < 128) {
      result.output += static_cast<char>(c);
    } else if (letter != 0) {
      if (page == kTeXPage) {
        result.output += kTeXSequences[letter].view();
      } else {
        result.output += static_cast<char>(pages.encode[letter]);
      }
    } else {
      // Entry i of the chart belongs to byte 128 + i, so a match is never 0 and 0 can mean not
      // found. A character that is not found, or is bound for TeX, is written as UTF-8 and counted
      // as unconvertible.
      std::uint8_t byte = 0;
      if (page != kTeXPage) {
        const ByteChart& chart = chartOf(page);
        for (std::size_t i = 0; i < chart.size(); ++i) {
          if (chart[i] == c) byte = static_cast<std::uint8_t>(128 + i);
        }
      }
      if (byte != 0) {
        result.output += static_cast<char>(byte);
      } else {
        appendUtf8(result.output, c);
        ++result.counts.unconvertible;
      }
    }
  }
}

}  // namespace

// Writes one code for each input byte at the same index, so `work` needs room for input.size()
// bytes. The encoders rely on this to find the raw byte behind a code.
void decodeBlock(const ByteTable& decode, std::span<const std::uint8_t> input, std::uint8_t* work) {
  for (std::size_t i = 0; i < input.size(); ++i) work[i] = decode[input[i]];
}

// Works in place on internal codes, not on page bytes, so it belongs after the decoder and before
// the encoder. The same holds for the two passes below.
void upperPass(std::span<std::uint8_t> work) {
  applyTable(kUpperTable, work);
}
void lowerPass(std::span<std::uint8_t> work) {
  applyTable(kLowerTable, work);
}
void alphabetPass(std::span<std::uint8_t> work) {
  applyTable(kAlphabetTable, work);
}

CharacterCounts encodeBlock(const PageTables& pages, std::span<const std::uint8_t> work,
                            const std::uint8_t* raw, std::uint8_t* out) {
  CharacterCounts counts;
  for (std::size_t i = 0; i < work.size(); ++i) {
    std::uint8_t b = pages.encode[work[i]];
    // A zero in the encode table means that the code has no byte in the output page. The fallback
    // takes raw[i], so `raw` must run in step with `work`, and `out` needs work.size() bytes.
    if (b == 0) {
      b = raw[i];
      ++counts.nonAlphabet;
      counts.collisions += pages.outputLetters[b];
    }
    out[i] = b;
  }
  return counts;
}

CharacterCounts encodeTeXBlock(const PageTables& pages, std::span<const std::uint8_t> work,
                               const std::uint8_t* raw, std::string& out) {
  CharacterCounts counts;
  for (std::size_t i = 0; i < work.size(); ++i) {
    std::uint8_t b = work[i];
    // For a byte page, code 0 sends the lookup back to the input byte: 0xA0 is looked up as 160
    // and counted, while a NUL stays 0 and is not. For TeX input `raw` is the work buffer itself
    // and would add nothing.
    if (b == 0 && pages.inputPage != kTeXPage) {
      b = raw[i];
      if (b > 127) ++counts.unconvertible;
    }
    out += kTeXSequences[b].view();
  }
  return counts;
}

namespace {

// Reads the text in blocks as a run does, finds the preamble in the first
// one, decodes each block and hands it to `take` with the input bytes behind
// it. `rawHigh` is for the TeX decoder.
template <typename Take>
void forEachBlock(const RunSettings& settings, std::string_view text, std::uint8_t rawHigh,
                  Take take) {
  const PageTables pages = buildPageTables(settings.inputPage, settings.outputPage);
  const auto* source = reinterpret_cast<const std::uint8_t*>(text.data());
  std::vector<std::uint8_t> input(kBufferSize);
  std::vector<std::uint8_t> work(kBufferSize);
  // The unread input lies from `position` up to `fill`; `read` counts the bytes already taken from
  // the text.
  std::size_t fill = 0;
  std::size_t position = 0;
  std::size_t read = 0;
  const auto remaining = [&] { return text.size() - read; };
  const auto refill = [&] {
    // Moves the unread tail to the front before reading more. With position 5 and fill 8, three
    // bytes move to the start and up to kBlockSize - 3 follow them. The ranges may overlap, which
    // memmove allows and memcpy does not.
    std::memmove(input.data(), input.data() + position, fill - position);
    fill -= position;
    position = 0;
    const std::size_t n = std::min(kBlockSize - fill, remaining());
    std::memcpy(input.data() + fill, source + read, n);
    read += n;
    fill += n;
  };

  // The first block is read ahead of the loop because the preamble search needs it. Skipping a
  // preamble only moves `position`; the refill in the loop then drops those bytes and tops the
  // block up.
  if (remaining() > 0) refill();
  if (!settings.noCheck) {
    if (const auto end = findPreambleEnd({input.data(), fill})) position = *end;
  }
  while (remaining() > 0 || position < fill) {
    if (remaining() > 0) refill();
    // Kept because decoding moves `position` on, while the raw bytes of this block begin at its
    // old value. After the last refill that value need not be 0.
    const std::size_t blockStart = position;
    std::size_t workCount;
    if (settings.inputPage == kTeXPage) {
      // The decoder is told whether more text follows and may stop short of `fill`. What it leaves
      // unread is carried into the next round, so a command split between two blocks can be
      // decoded whole.
      const TeXDecoded decoded = decodeTeX({input.data(), fill}, position, remaining() > 0,
                                           work.data(), rawHigh, KernelVariant::Portable);
      position = decoded.position;
      workCount = decoded.workCount;
    } else {
      workCount = fill - position;
      decodeBlock(pages.decode, {input.data() + position, workCount}, work.data());
      position = fill;
    }
    // TeX decoding does not keep one code per input byte, so an index into the work buffer finds
    // no matching input byte. The work bytes then serve as their own raw bytes.
    const std::uint8_t* raw =
        settings.inputPage == kTeXPage ? work.data() : input.data() + blockStart;
    take(pages, std::span<std::uint8_t>(work.data(), workCount), raw);
  }
}

// Between pages 0 to 8.
Conversion convertBlocks(const RunSettings& settings, std::string_view text) {
  Conversion result;
  if (settings.outputPage == kTeXPage) result.output = kPreamble;
  std::vector<std::uint8_t> out(kBufferSize);
  forEachBlock(
      settings, text, 0,
      [&](const PageTables& pages, std::span<std::uint8_t> block, const std::uint8_t* raw) {
        // Upper and lower cancel each other: with both set, neither pass runs. The alphabet pass
        // comes after them and works on their result.
        if (settings.upper && !settings.lower) upperPass(block);
        if (settings.lower && !settings.upper) lowerPass(block);
        if (settings.alphabet) alphabetPass(block);
        if (settings.outputPage == kTeXPage) {
          result.counts += encodeTeXBlock(pages, block, raw, result.output);
        } else {
          result.counts += encodeBlock(pages, block, raw, out.data());
          // The byte encoder writes one byte per code, so the block's size is also the length of
          // the output.
          result.output.append(reinterpret_cast<const char*>(out.data()), block.size());
        }
      });
  return result;
}

// The internal codes the TeX decoder makes of the text, raw bytes above 127
// marked, after the preamble search the settings ask for.
std::string decodedCodes(const RunSettings& settings, std::string_view text) {
  std::string codes;
  // Only decodes: the passes and the encoder run later, on the items made from these codes. The
  // raw pointer is not needed, because kRawByte already marks such bytes in the block.
  forEachBlock(settings, text, kRawByte,
               [&](const PageTables&, std::span<std::uint8_t> block, const std::uint8_t*) {
                 codes.append(block.begin(), block.end());
               });
  return codes;
}

bool startsWithMark(std::string_view text) {
  return text.starts_with(kByteOrderMark);
}

}  // namespace

Conversion convert(const RunSettings& settings, std::string_view text) {
  const std::uint8_t in = settings.inputPage;
  const std::uint8_t out = settings.outputPage;
  if (in != kUtf8Page && out != kUtf8Page) return convertBlocks(settings, text);

  Conversion result;
  if (out == kTeXPage) result.output = kPreamble;
  const bool inputMark = in == kUtf8Page && startsWithMark(text);
  if (inputMark) text.remove_prefix(kByteOrderMark.size());
  // A mark at the start of the input is removed from the text above, so that it is not converted
  // as a character. It is written again for UTF-8 output, or when the settings ask for one.
  if (settings.byteOrderMark || (inputMark && out == kUtf8Page)) result.output += kByteOrderMark;
  // TeX input is left out because forEachBlock makes its own search while decoding.
  if (in != kTeXPage && !settings.noCheck) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The mark counts as part of the first block. Its three bytes are already gone from the text,
    // so the search must look at three bytes fewer to cover the same stretch of input.
    const std::size_t firstBlock = kBlockSize - (inputMark ? kByteOrderMark.size() : 0);
    if (const auto end = findPreambleEnd({bytes, std::min(text.size(), firstBlock)})) {
      text.remove_prefix(*end);
    }
  }
  std::vector<Item> items;
  if (in == kUtf8Page) {
    items = itemsOfUtf8(text);
  } else if (in == kTeXPage) {
    items = itemsOfCodes(decodedCodes(settings, text));
  } else {
    items = itemsOfBytes(in, text);
  }
  applyPasses(settings.passes(), items);
  encodeItems(out, items, result);
  return result;
}

}  // namespace tranko::reference
