// The result of one file of an archive run, compared on its way with the file
// it would replace. While the two agree nothing is created, so a result equal
// to the old file leaves that file and its directory untouched; at the first
// difference the temporary file is made and the part that agreed is copied
// into it from the old file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convert/converter.h"
#include "run/files.h"
#include "run/run_state.h"

namespace tranko {

class ResultWriter {
 public:
  // `input` is the file converted, `old` the file the result would replace
  // (the input itself in place) or -1 for none; the temporary file, once
  // made, is `temporary`, which its owner removes on every way out. Nothing
  // is made when `write` is false (a dry run).
  ResultWriter(RunState& state, int input, int old, bool write, bool unnamed,
               TemporaryFile& temporary);

  // What the converter writes into.
  Sink sink();

  // Makes the temporary file when the result has not yet made it; false,
  // with the run's failure set, when it cannot be made or filled.
  bool create();

  // Whether the whole result equals the input, or the old file.
  bool equalsInput(std::uint64_t inputSize) const { return sameAsInput_ && offset_ == inputSize; }
  bool equalsOld(std::uint64_t oldSize) const {
    return old_ >= 0 && sameAsOld_ && offset_ == oldSize;
  }

 private:
  static int take(void* context, const std::uint8_t* bytes, std::size_t length);
  // Whether `fd` holds these bytes at the writer's offset.
  bool agrees(int fd, const std::uint8_t* bytes, std::size_t length);

  RunState& state_;
  int input_;
  int old_;
  bool write_;
  bool unnamed_;
  TemporaryFile& temporary_;
  std::string path_;
  std::uint64_t offset_ = 0;
  bool sameAsInput_ = true;
  bool sameAsOld_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace tranko
