// The state of one conversion run: files, buffers, positions and counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "codepages/code_tables.h"
#include "codepages/fused_table.h"

namespace tranko {

// Each buffer has room for a whole block plus the longest TeX sequence, so an
// encoder can append a sequence before it checks whether to flush.
inline constexpr std::size_t kBufferSize = 60013;
inline constexpr std::size_t kBlockSize = 60000;

// What ended a run early: the exit status and the one-line message (without
// its line end) that tells the user why.
struct Failure {
  int status = 0;
  std::string message;
};

struct RunState {
  std::unique_ptr<std::uint8_t[]> input;
  std::unique_ptr<std::uint8_t[]> work;
  std::unique_ptr<std::uint8_t[]> output;

  std::uint64_t remaining = 0;  // input bytes not yet read
  std::size_t fill = 0;         // valid bytes in the input buffer
  std::size_t position = 0;     // next input byte not yet decoded
  std::size_t blockStart = 0;   // input index of the block now in the work buffer
  std::size_t workCount = 0;    // bytes in the work buffer

  std::uint64_t nonAlphabetCount = 0;    // characters passed through unchanged (warnings)
  std::uint64_t collisionCount = 0;      // passed-through bytes that read as letters (errors)
  std::uint64_t unconvertibleCount = 0;  // bytes above 127 with no TeX form (errors)

  ByteTable decode{};         // input page to internal code
  ByteTable encode{};         // internal code to output page
  ByteTable outputLetters{};  // 1 at the letter bytes of the output page
  FusedTable fused{};         // the three tables and the options as one lookup

  int inputFile = -1;
  int temporaryFile = -1;

  Failure failure;

  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
  ~RunState();
};

// Reserves the three buffers; false when memory is short.
bool reserveBuffers(RunState& state);

// Records why the run stops and gives false, for `return fail(...)`.
bool fail(RunState& state, int status, std::string message);

}  // namespace tranko
