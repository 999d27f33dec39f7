// Micro-benchmarks of the block kernels: one block of Czech and Slovak text
// (the sample text next to this file, repeated) through each kernel, in input
// bytes per second. The kernels write into memory; what a write to a file
// costs is measured by bench/run on the whole program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "codepages/fused_conversion.h"
#include "convert/buffers.h"
#include "convert/conversion_tables.h"
#include "guess/page_guess.h"
#include "reference/reference_kernels.h"
#include "tex/tex_decoder.h"
#include "tex/tex_encoder.h"
#include "tex/tex_sequences.h"

namespace tranko {
namespace {

constexpr std::uint8_t kSamplePage = 3;

std::string readSampleText() {
  std::ifstream in(TRANKO_SAMPLE_TEXT, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.empty()) throw std::runtime_error("cannot read " TRANKO_SAMPLE_TEXT);
  return text;
}

// The sample text in page 3, repeated to fill exactly one block.
const std::string& byteBlock() {
  static const std::string block = [] {
    const std::string text = readSampleText();
    std::string repeated;
    while (repeated.size() < kBlockSize) repeated += text;
    repeated.resize(kBlockSize);
    return repeated;
  }();
  return block;
}

// The same text as TeX sequences, as much of it as fits in one block, cut at
// a line end so that no sequence is split.
const std::string& texBlock() {
  static const std::string block = [] {
    const ByteTable decode = buildDecodeTable(kSamplePage);
    const std::string text = readSampleText();
    std::string tex;
    while (tex.size() < kBlockSize) {
      for (const char c : text) tex += kTeXSequences[decode[static_cast<std::uint8_t>(c)]].view();
    }
    tex.resize(tex.rfind('\n', kBlockSize - 1) + 1);
    return tex;
  }();
  return block;
}

// The tables of a page pair with the options, and the run's three buffers.
struct Kernel {
  PageTables pages;
  FusedTable fused;
  std::vector<std::uint8_t> work = std::vector<std::uint8_t>(kBufferSize);
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(kBufferSize);

  Kernel(std::uint8_t inputPage, std::uint8_t outputPage, Passes passes = {})
      : pages(buildPageTables(inputPage, outputPage)), fused(buildFusedTable(pages, passes)) {}
};

constexpr Passes kUpperAlphabet{.upper = true, .alphabet = true};

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void setBytes(benchmark::State& bench, std::size_t perIteration) {
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(perIteration));
}

// Page 3 to page 2 through the reference decoder and encoder, the plain loop.
void ByteDecodeEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2);
  const auto block = bytesOf(byteBlock());
  for (auto _ : bench) {
    reference::decodeBlock(kernel.pages.decode, block, kernel.work.data());
    benchmark::DoNotOptimize(reference::encodeBlock(
        kernel.pages, {kernel.work.data(), block.size()}, block.data(), kernel.output.data()));
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}
BENCHMARK(ByteDecodeEncode);

// The same with the upper case and alphabet passes between (-u -a).
void ByteDecodePassesEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2);
  const auto block = bytesOf(byteBlock());
  const std::span<std::uint8_t> work(kernel.work.data(), block.size());
  for (auto _ : bench) {
    reference::decodeBlock(kernel.pages.decode, block, work.data());
    reference::upperPass(work);
    reference::alphabetPass(work);
    benchmark::DoNotOptimize(
        reference::encodeBlock(kernel.pages, work, block.data(), kernel.output.data()));
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}
BENCHMARK(ByteDecodePassesEncode);

// Page 3 to TeX through the reference encoder, on a block decoded once.
void TeXEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, kTeXPage);
  const auto block = bytesOf(byteBlock());
  reference::decodeBlock(buildDecodeTable(kSamplePage), block, kernel.work.data());
  std::string out;
  for (auto _ : bench) {
    out.clear();
    benchmark::DoNotOptimize(reference::encodeTeXBlock(
        kernel.pages, {kernel.work.data(), block.size()}, block.data(), out));
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}
BENCHMARK(TeXEncode);

// TeX back to internal codes, without the encoder that follows it.
void TeXDecode(benchmark::State& bench, KernelVariant variant) {
  Kernel kernel(kTeXPage, kSamplePage);
  const auto block = bytesOf(texBlock());
  if (decodeTeX(block, 0, false, kernel.work.data(), 0, variant).position != block.size()) {
    bench.SkipWithError("the decoder stopped before the end of the block");
    return;
  }
  for (auto _ : bench) {
    benchmark::DoNotOptimize(decodeTeX(block, 0, false, kernel.work.data(), 0, variant));
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}

// A plain copy of the block, the floor of every kernel here.
void Copy(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2);
  const auto block = bytesOf(byteBlock());
  for (auto _ : bench) {
    std::memcpy(kernel.output.data(), block.data(), block.size());
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}
BENCHMARK(Copy);

// The guess of an unknown page from the first 60 000 bytes, as --guess and
// -i:auto read them: every candidate page's reading, scored.
void GuessPage(benchmark::State& bench) {
  const auto sample = bytesOf(byteBlock()).first(60000);
  for (auto _ : bench) {
    const guess::Guess guess = guess::guessPage(sample, false);
    benchmark::DoNotOptimize(guess);
  }
  setBytes(bench, sample.size());
}
BENCHMARK(GuessPage)->Unit(benchmark::kMillisecond);

// The fused kernels the run uses for a byte input page: one lookup per byte
// from the input buffer straight to the output, with the options folded in.
void FusedBytes(benchmark::State& bench, Passes passes, KernelVariant variant) {
  Kernel kernel(kSamplePage, 2, passes);
  const auto block = bytesOf(byteBlock());
  for (auto _ : bench) {
    benchmark::DoNotOptimize(translateBytes(kernel.fused, block, kernel.output.data(), variant));
    benchmark::ClobberMemory();
  }
  setBytes(bench, block.size());
}

// Page 3 to TeX or to UTF-8 through the run's sequence writer, called again
// after every flush as the run does.
void SequenceOutput(benchmark::State& bench, std::uint8_t outputPage, KernelVariant variant) {
  const ConversionTables tables = buildConversionTables(kSamplePage, outputPage, {});
  std::vector<std::uint8_t> out(kBufferSize);
  const auto block = bytesOf(byteBlock());
  for (auto _ : bench) {
    for (auto keys = block; !keys.empty();) {
      const SequencesWritten written =
          writeSequences(tables.sequences, keys, out, kFlushThreshold, variant);
      keys = keys.subspan(written.consumed);
      benchmark::ClobberMemory();
    }
  }
  setBytes(bench, block.size());
}

// The same text in UTF-8 back to page 3, in input bytes per second.
void Utf8Input(benchmark::State& bench, KernelVariant variant) {
  const ConversionTables toUtf8 = buildConversionTables(kSamplePage, kUtf8Page, {});
  std::vector<std::uint8_t> out(kBufferSize);
  std::string utf8;
  for (auto keys = bytesOf(byteBlock()); !keys.empty();) {
    const SequencesWritten written =
        writeSequences(toUtf8.sequences, keys, out, kFlushThreshold, KernelVariant::Portable);
    utf8.append(out.begin(), out.begin() + written.produced);
    keys = keys.subspan(written.consumed);
  }
  utf8.resize(kBlockSize);
  const ConversionTables tables = buildConversionTables(kUtf8Page, kSamplePage, {});
  const auto block = bytesOf(utf8);
  for (auto _ : bench) {
    for (std::size_t position = 0; position < block.size();) {
      position = convertFromUtf8(tables.utf8, block, position, false, out, kFlushThreshold, variant)
                     .position;
      benchmark::ClobberMemory();
    }
  }
  setBytes(bench, block.size());
}

// A pass changes the work buffer in place, so every iteration first puts the
// decoded block back; only the pass itself is timed.
template <void (*pass)(std::span<std::uint8_t>)>
void Pass(benchmark::State& bench) {
  const auto block = bytesOf(byteBlock());
  std::vector<std::uint8_t> decoded(block.size());
  reference::decodeBlock(buildDecodeTable(kSamplePage), block, decoded.data());
  std::vector<std::uint8_t> work(decoded.size());
  for (auto _ : bench) {
    std::memcpy(work.data(), decoded.data(), decoded.size());
    benchmark::ClobberMemory();
    const auto start = std::chrono::steady_clock::now();
    pass(work);
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  setBytes(bench, decoded.size());
}
BENCHMARK(Pass<reference::upperPass>)->Name("UpperPass")->UseManualTime();
BENCHMARK(Pass<reference::alphabetPass>)->Name("AlphabetPass")->UseManualTime();

// The run's kernels once for every variant this processor runs, named after it.
void registerKernelBenchmarks() {
  for (const KernelVariant variant : availableKernelVariants()) {
    const std::string name(nameOf(variant));
    benchmark::RegisterBenchmark(("TeXDecode/" + name).c_str(), TeXDecode, variant);
    benchmark::RegisterBenchmark(("FusedBytes/plain/" + name).c_str(), FusedBytes, Passes{},
                                 variant);
    benchmark::RegisterBenchmark(("FusedBytes/upper_alphabet/" + name).c_str(), FusedBytes,
                                 kUpperAlphabet, variant);
    benchmark::RegisterBenchmark(("SequenceOutput/tex/" + name).c_str(), SequenceOutput, kTeXPage,
                                 variant);
    benchmark::RegisterBenchmark(("SequenceOutput/utf8/" + name).c_str(), SequenceOutput, kUtf8Page,
                                 variant);
    benchmark::RegisterBenchmark(("Utf8Input/" + name).c_str(), Utf8Input, variant);
  }
}

}  // namespace
}  // namespace tranko

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tranko::registerKernelBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
