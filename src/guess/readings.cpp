/*
 * Turns the first bytes of a text into the code points that one candidate page gives them. readAs
 * empties the shared character buffer and picks one of three readers, each of which only appends
 * to it. What has no character in the page becomes kNoCharacter instead of being dropped, so a
 * poor fit stays visible in the result.
 */
#include "guess/readings.h"

#include "codepages/byte_charts.h"
#include "codepages/kernel_variant.h"
#include "codepages/letters.h"
#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "tex/tex_decoder.h"

namespace tranko::guess {
namespace {

void readBytePage(std::uint8_t page, std::span<const std::uint8_t> bytes,
                  std::vector<char32_t>& out) {
  const ByteChart& chart = chartOf(page);
  for (const std::uint8_t b : bytes) {
    const char32_t c = b < 0x80 ? b : chart[b - 0x80];
    // A zero in the chart means the page has no character there; a real NUL byte lies below 0x80
    // and stays 0.
    out.push_back(b >= 0x80 && c == 0 ? kNoCharacter : c);
  }
}

// A letter that a combining mark follows is read as the accented letter.
void readUtf8(std::span<const std::uint8_t> bytes, std::vector<char32_t>& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t left = bytes.size() - i;
    const Utf8Character c = decodeUtf8(bytes.data() + i, left);
    if (c.length == 0) {
      // One bad byte gives one mark, and reading resumes at the very next byte. The step must be
      // explicit, as adding a length of 0 would loop forever.
      out.push_back(kNoCharacter);
      ++i;
      continue;
    }
    if (c.value < 0x80 && i + c.length < bytes.size()) {
      const Utf8Character mark = decodeUtf8(bytes.data() + i + 1, left - 1);
      if (mark.length != 0) {
        if (const std::uint8_t letter =
                composeLetter(static_cast<std::uint8_t>(c.value), mark.value)) {
          out.push_back(kLetters[letter - kFirstLetter].unicode);
          // The base letter is one byte, so with a two-byte mark such as U+030C three bytes give
          // one character.
          i += 1 + mark.length;
          continue;
        }
      }
    }
    out.push_back(c.value);
    i += c.length;
  }
}

void readTeX(std::span<const std::uint8_t> bytes, ReadingBuffers& buffers) {
  // Sized before the call because the decoder gets only a bare pointer to write through.
  buffers.work.resize(bytes.size() + kTeXWorkRoom);
  // The guess reads little: the portable kernel is fast enough.
  const TeXDecoded decoded =
      decodeTeX(bytes, 0, false, buffers.work.data(), kRawTeXByte, KernelVariant::Portable);
  for (std::size_t i = 0; i < decoded.workCount; ++i) {
    const std::uint8_t code = buffers.work[i];
    if (code < 0x80) {
      buffers.characters.push_back(code);
    } else if (code >= kFirstLetter && code <= kLastLetter) {
      buffers.characters.push_back(kLetters[code - kFirstLetter].unicode);
    } else {  // a raw byte above 127: no character of TeX text
      buffers.characters.push_back(kNoCharacter);
    }
  }
}

}  // namespace

void readAs(std::uint8_t page, std::span<const std::uint8_t> bytes, ReadingBuffers& buffers) {
  buffers.characters.clear();
  if (page == kTeXPage) {
    readTeX(bytes, buffers);
  } else if (page == kUtf8Page) {
    readUtf8(bytes, buffers.characters);
  } else {
    readBytePage(page, bytes, buffers.characters);
  }
}

}  // namespace tranko::guess
