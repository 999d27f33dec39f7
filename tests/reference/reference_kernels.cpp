#include "reference/reference_kernels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepages/case_passes.h"
#include "run/buffers.h"
#include "tex/preamble.h"
#include "tex/tex_decoder.h"
#include "tex/tex_sequences.h"

namespace tranko::reference {
namespace {

void applyTable(const ByteTable& table, std::span<std::uint8_t> work) {
  for (std::uint8_t& b : work) b = table[b];
}

}  // namespace

void decodeBlock(const ByteTable& decode, std::span<const std::uint8_t> input, std::uint8_t* work) {
  for (std::size_t i = 0; i < input.size(); ++i) work[i] = decode[input[i]];
}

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
    if (b == 0 && pages.inputPage != kTeXPage) {
      b = raw[i];
      if (b > 127) ++counts.unconvertible;
    }
    out += kTeXSequences[b].view();
  }
  return counts;
}

Conversion convert(const RunSettings& settings, std::string_view text) {
  const PageTables pages = buildPageTables(settings.inputPage, settings.outputPage);
  const auto* source = reinterpret_cast<const std::uint8_t*>(text.data());
  std::vector<std::uint8_t> input(kBufferSize);
  std::vector<std::uint8_t> work(kBufferSize);
  std::vector<std::uint8_t> out(kBufferSize);
  std::size_t fill = 0;
  std::size_t position = 0;
  std::size_t read = 0;
  const auto remaining = [&] { return text.size() - read; };
  const auto refill = [&] {
    std::memmove(input.data(), input.data() + position, fill - position);
    fill -= position;
    position = 0;
    const std::size_t n = std::min(kBlockSize - fill, remaining());
    std::memcpy(input.data() + fill, source + read, n);
    read += n;
    fill += n;
  };

  Conversion result;
  if (settings.outputPage == kTeXPage) result.output = kPreamble;
  if (remaining() > 0) refill();
  if (!settings.noCheck) {
    if (const auto end = findPreambleEnd({input.data(), fill})) position = *end;
  }
  while (remaining() > 0 || position < fill) {
    if (remaining() > 0) refill();
    const std::size_t blockStart = position;
    std::size_t workCount;
    if (settings.inputPage == kTeXPage) {
      const TeXDecoded decoded =
          decodeTeX({input.data(), fill}, position, remaining() > 0, work.data());
      position = decoded.position;
      workCount = decoded.workCount;
    } else {
      workCount = fill - position;
      decodeBlock(pages.decode, {input.data() + position, workCount}, work.data());
      position = fill;
    }
    const std::span<std::uint8_t> block(work.data(), workCount);
    if (settings.upper && !settings.lower) upperPass(block);
    if (settings.lower && !settings.upper) lowerPass(block);
    if (settings.alphabet) alphabetPass(block);
    const std::uint8_t* raw =
        settings.inputPage == kTeXPage ? work.data() : input.data() + blockStart;
    if (settings.outputPage == kTeXPage) {
      result.counts += encodeTeXBlock(pages, block, raw, result.output);
    } else {
      result.counts += encodeBlock(pages, block, raw, out.data());
      result.output.append(reinterpret_cast<const char*>(out.data()), workCount);
    }
  }
  return result;
}

}  // namespace tranko::reference
