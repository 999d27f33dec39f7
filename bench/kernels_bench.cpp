// Micro-benchmarks of the block kernels: one block of Czech and Slovak text
// (the sample text next to this file, repeated) through each kernel, in input
// bytes per second. The encoders write to /dev/null, so a write costs only its
// system call.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/run_settings.h"
#include "codepages/byte_conversion.h"
#include "codepages/case_passes.h"
#include "codepages/code_tables.h"
#include "codepages/fused_conversion.h"
#include "codepages/fused_table.h"
#include "run/output.h"
#include "run/run_state.h"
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

enum class Passes { None, UpperAlphabet };

// A run state with its buffers, the tables of the two pages and the options,
// and /dev/null behind the temporary file.
struct Kernel {
  RunState state;
  RunSettings settings;

  Kernel(std::uint8_t inputPage, std::uint8_t outputPage, Passes passes = Passes::None) {
    if (!reserveBuffers(state)) throw std::runtime_error("no memory for the buffers");
    settings.inputPage = inputPage;
    settings.outputPage = outputPage;
    settings.upper = settings.alphabet = passes == Passes::UpperAlphabet;
    if (inputPage != kTeXPage) state.decode = buildDecodeTable(inputPage);
    if (outputPage != kTeXPage) {
      state.encode = buildEncodeTable(outputPage);
      state.outputLetters = buildLetterByteTable(outputPage);
    }
    state.fused = buildFusedTable(settings, state.decode, state.encode, state.outputLetters);
    state.temporaryFile = ::open("/dev/null", O_WRONLY);
    if (state.temporaryFile < 0) throw std::runtime_error("cannot open /dev/null");
  }

  // Puts the text into the input buffer as the last of the file.
  void load(const std::string& text) {
    std::memcpy(state.input.get(), text.data(), text.size());
    state.fill = text.size();
    state.position = 0;
    state.remaining = 0;
  }
};

void setBytes(benchmark::State& bench, std::size_t perIteration) {
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(perIteration));
}

// Page 3 to page 2, the common byte conversion.
void ByteDecodeEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2);
  kernel.load(byteBlock());
  for (auto _ : bench) {
    kernel.state.position = 0;
    decodeBlock(kernel.state);
    if (!encodeBlock(kernel.state, kernel.settings)) {
      bench.SkipWithError("write failed");
      break;
    }
  }
  setBytes(bench, byteBlock().size());
}
BENCHMARK(ByteDecodeEncode);

// The same with the upper case and alphabet passes between (-u -a).
void ByteDecodePassesEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2, Passes::UpperAlphabet);
  kernel.load(byteBlock());
  for (auto _ : bench) {
    kernel.state.position = 0;
    decodeBlock(kernel.state);
    upperPass(kernel.state);
    alphabetPass(kernel.state);
    if (!encodeBlock(kernel.state, kernel.settings)) {
      bench.SkipWithError("write failed");
      break;
    }
  }
  setBytes(bench, byteBlock().size());
}
BENCHMARK(ByteDecodePassesEncode);

// Page 3 to TeX. The encoder only reads the work buffer, so the block is
// decoded once and encoded again in every iteration.
void TeXEncode(benchmark::State& bench) {
  Kernel kernel(kSamplePage, kTeXPage);
  kernel.load(byteBlock());
  decodeBlock(kernel.state);
  const std::size_t count = kernel.state.workCount;
  for (auto _ : bench) {
    kernel.state.workCount = count;
    if (!encodeTeXBlock(kernel.state, kernel.settings)) {
      bench.SkipWithError("write failed");
      break;
    }
  }
  setBytes(bench, count);
}
BENCHMARK(TeXEncode);

// TeX back to internal codes, without the encoder that follows it.
void TeXDecode(benchmark::State& bench) {
  Kernel kernel(kTeXPage, kSamplePage);
  kernel.load(texBlock());
  decodeTeXBlock(kernel.state);
  if (kernel.state.position != kernel.state.fill) {
    bench.SkipWithError("the decoder stopped before the end of the block");
    return;
  }
  for (auto _ : bench) {
    kernel.state.position = 0;
    decodeTeXBlock(kernel.state);
    benchmark::DoNotOptimize(kernel.state.work.get());
    benchmark::ClobberMemory();
  }
  setBytes(bench, texBlock().size());
}
BENCHMARK(TeXDecode);

// The fused kernels the run uses for a byte input page: one lookup per byte
// from the input buffer straight to the output, with the options folded in.
void FusedBytes(benchmark::State& bench, Passes passes) {
  Kernel kernel(kSamplePage, 2, passes);
  kernel.load(byteBlock());
  const std::size_t count = byteBlock().size();
  for (auto _ : bench) {
    const PackedCounts counts = unpackCounts(translateBytes(
        kernel.state.fused, kernel.state.input.get(), kernel.state.output.get(), count));
    benchmark::DoNotOptimize(counts);
    if (!writeOutput(kernel.state, count)) {
      bench.SkipWithError("write failed");
      break;
    }
  }
  setBytes(bench, count);
}
BENCHMARK_CAPTURE(FusedBytes, plain, Passes::None);
BENCHMARK_CAPTURE(FusedBytes, upper_alphabet, Passes::UpperAlphabet);

void FusedTeXOutput(benchmark::State& bench) {
  Kernel kernel(kSamplePage, kTeXPage);
  kernel.load(byteBlock());
  const std::size_t count = byteBlock().size();
  for (auto _ : bench) {
    if (!writeTeXSequences(kernel.state, kernel.state.fused, kernel.state.input.get(), count)) {
      bench.SkipWithError("write failed");
      break;
    }
  }
  setBytes(bench, count);
}
BENCHMARK(FusedTeXOutput);

// A pass changes the work buffer in place, so every iteration first puts the
// decoded block back; only the pass itself is timed.
template <void (*pass)(RunState&)>
void Pass(benchmark::State& bench) {
  Kernel kernel(kSamplePage, 2);
  kernel.load(byteBlock());
  decodeBlock(kernel.state);
  std::uint8_t* work = kernel.state.work.get();
  const std::vector<std::uint8_t> decoded(work, work + kernel.state.workCount);
  for (auto _ : bench) {
    std::memcpy(work, decoded.data(), decoded.size());
    kernel.state.workCount = decoded.size();
    benchmark::ClobberMemory();
    const auto start = std::chrono::steady_clock::now();
    pass(kernel.state);
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  setBytes(bench, decoded.size());
}
BENCHMARK(Pass<upperPass>)->Name("UpperPass")->UseManualTime();
BENCHMARK(Pass<alphabetPass>)->Name("AlphabetPass")->UseManualTime();

}  // namespace
}  // namespace tranko

BENCHMARK_MAIN();
