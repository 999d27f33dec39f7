#include "archive/result_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "convert/buffers.h"
#include "run/output.h"

namespace tranko {
namespace {

constexpr std::size_t kCompareSize = kBufferSize;

}  // namespace

ResultWriter::ResultWriter(RunState& state, int input, int old, bool write, bool unnamed,
                           TemporaryFile& temporary)
    : state_(state),
      input_(input),
      old_(old),
      write_(write),
      unnamed_(unnamed),
      temporary_(temporary),
      path_(temporary.path),
      sameAsOld_(old >= 0),
      buffer_(new std::uint8_t[kCompareSize]) {}

Sink ResultWriter::sink() {
  return {take, this};
}

bool ResultWriter::agrees(int fd, const std::uint8_t* bytes, std::size_t length) {
  // In pieces of the buffer, whatever length a write has.
  for (std::size_t done = 0; done < length;) {
    const std::size_t piece = std::min(length - done, kCompareSize);
    const ssize_t got = ::pread(fd, buffer_.get(), piece, static_cast<off_t>(offset_ + done));
    if (got != static_cast<ssize_t>(piece) || std::memcmp(buffer_.get(), bytes + done, piece) != 0)
      return false;
    done += piece;
  }
  return true;
}

bool ResultWriter::create() {
  if (!write_ || temporary_.fd >= 0) return true;
  if (const int error = createResultFile(path_, unnamed_, temporary_); error != 0) {
    return fail(state_, 6, "cannot create a temporary file: " + reasonText(error));
  }
  // What agreed so far is the old file's start.
  if (const int error = offset_ > 0 ? copyStart(old_, temporary_.fd, offset_) : 0; error != 0) {
    state_.writeError = error;
    return fail(state_, 6, kWriteFailure);
  }
  return true;
}

int ResultWriter::take(void* context, const std::uint8_t* bytes, std::size_t length) {
  auto& writer = *static_cast<ResultWriter*>(context);
  if (writer.sameAsInput_) writer.sameAsInput_ = writer.agrees(writer.input_, bytes, length);
  if (writer.old_ == writer.input_) {
    writer.sameAsOld_ = writer.sameAsInput_;
  } else if (writer.sameAsOld_) {
    writer.sameAsOld_ = writer.agrees(writer.old_, bytes, length);
  }
  if (writer.write_ && !writer.sameAsOld_ && !writer.create()) return 1;
  writer.offset_ += length;
  if (writer.temporary_.fd < 0) return 0;
  RunState& state = writer.state_;
  const bool written =
      writeAll(state.write, writer.temporary_.fd, {bytes, length}, state.failure, state.writeError);
  return written ? 0 : 1;
}

}  // namespace tranko
