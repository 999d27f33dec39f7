/*
 * Sets up a run state for tests that work on single blocks: input is copied straight into the
 * state's buffer, and output is read back from a temporary file that the state writes through its
 * own descriptor.
 */
#include "support/block_fixture.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "codepages/code_tables.h"

namespace tranko::testing {

BlockFixture::BlockFixture(int inputPage, int outputPage) : sink_(std::tmpfile()) {
  if (sink_ == nullptr || !reserveBuffers(state)) throw std::runtime_error("fixture");
  settings.inputPage = static_cast<std::uint8_t>(inputPage);
  settings.outputPage = static_cast<std::uint8_t>(outputPage);
  // Only pages 1 to 6 get byte tables here; for other pages the tables stay as the state made
  // them.
  if (inputPage >= 1 && inputPage <= 6) state.decode = buildDecodeTable(settings.inputPage);
  if (outputPage >= 1 && outputPage <= 6) {
    state.encode = buildEncodeTable(settings.outputPage);
    state.outputLetters = buildLetterByteTable(settings.outputPage);
  }
  state.temporaryFile = ::dup(::fileno(sink_));
}

BlockFixture::~BlockFixture() {
  std::fclose(sink_);
}

void BlockFixture::setInput(const std::string& bytes) {
  if (bytes.size() > kBlockSize) throw std::runtime_error("block too large");
  std::memcpy(state.input.get(), bytes.data(), bytes.size());
  state.fill = bytes.size();
  state.position = 0;
  state.remaining = 0;
}

std::string BlockFixture::written() const {
  std::string content;
  // Seeking to the end gives the size and leaves the shared offset where further writes append;
  // pread does not move it.
  const off_t size = ::lseek(state.temporaryFile, 0, SEEK_END);
  content.resize(static_cast<std::size_t>(size));
  if (::pread(state.temporaryFile, content.data(), content.size(), 0) != size) {
    throw std::runtime_error("pread");
  }
  return content;
}

}  // namespace tranko::testing
