#include "tex/tex_encoder.h"

#include <cstring>

#include "codepages/fused_conversion.h"
#include "run/output.h"
#include "tex/tex_sequences.h"

namespace tranko {
namespace {

// A block never holds more than its size once the longest sequence is added,
// and the whole entry copied after the threshold still fits the buffer.
static_assert(kTeXFlushThreshold + kLongestTeXSequence <= kBlockSize);
static_assert(kTeXFlushThreshold + sizeof(TeXSequence) <= kBufferSize);

// The output buffer and how much of it waits to be written.
struct TeXOutput {
  RunState& state;
  std::size_t waiting = 0;

  // Appends one sequence (the whole entry is copied; the length says how much
  // of it counts) and writes the buffer once more than the threshold waits.
  bool append(std::uint8_t code) {
    const TeXSequence& sequence = kTeXSequences[code];
    std::memcpy(state.output.get() + waiting, &sequence, sizeof sequence);
    waiting += sequence.length;
    if (waiting <= kTeXFlushThreshold) return true;
    const std::size_t count = waiting;
    waiting = 0;
    return writeOutput(state, count);
  }

  bool finish() { return waiting == 0 || writeOutput(state, waiting); }
};

}  // namespace

bool encodeTeXBlock(RunState& state, const RunSettings& settings) {
  const std::uint8_t* work = state.work.get();
  const std::uint8_t* raw = state.input.get() + state.blockStart;
  const bool rawFallback = settings.inputPage != kTeXPage;
  TeXOutput out{state};
  const std::size_t count = state.workCount;
  state.workCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t b = work[i];
    if (b == 0 && rawFallback) {
      b = raw[i];
      if (b > 127) ++state.unconvertibleCount;
    }
    if (!out.append(b)) return false;
  }
  return out.finish();
}

namespace {

template <AsciiMapping mapping>
bool writeSequences(RunState& state, const FusedTable& table, const std::uint8_t* keys,
                    std::size_t count) {
  TeXOutput out{state};
  std::uint64_t counts = 0;
  std::size_t i = 0;
  while (i < count) {
    // A word of plain ASCII is copied whole while no flush can fall inside it.
    if (mapping != AsciiMapping::Other && i + 8 <= count && out.waiting + 8 <= kTeXFlushThreshold) {
      const std::uint64_t word = loadWord(keys + i);
      std::uint64_t marked = specialBytesOf(word);
      // Only the bytes before the first mark are kept, and those are ASCII.
      const std::uint64_t mapped = mapAsciiWord(word & 0x7F7F7F7F7F7F7F7F, mapping);
      std::memcpy(state.output.get() + out.waiting, &mapped, sizeof mapped);
      const std::size_t plain = marked == 0 ? 8 : takeMarkedByte(marked);
      out.waiting += plain;
      i += plain;
      if (plain == 8) continue;
    }
    counts += table.counts[keys[i]];
    if (!out.append(table.output[keys[i]])) return false;
    ++i;
  }
  state.unconvertibleCount += unpackCounts(counts).unconvertible;
  return out.finish();
}

}  // namespace

bool writeTeXSequences(RunState& state, const FusedTable& table, const std::uint8_t* keys,
                       std::size_t count) {
  switch (table.ascii) {
    case AsciiMapping::Unchanged:
      return writeSequences<AsciiMapping::Unchanged>(state, table, keys, count);
    case AsciiMapping::Upper:
      return writeSequences<AsciiMapping::Upper>(state, table, keys, count);
    case AsciiMapping::Lower:
      return writeSequences<AsciiMapping::Lower>(state, table, keys, count);
    case AsciiMapping::Other:
      break;
  }
  return writeSequences<AsciiMapping::Other>(state, table, keys, count);
}

}  // namespace tranko
