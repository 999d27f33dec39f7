#include "archive/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "cli/shown_name.h"

namespace tranko {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr const char* kClear = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(int fd, bool wanted) : fd_(fd), on_(wanted && ::isatty(fd) == 1) {}

ProgressLine::~ProgressLine() {
  if (drawn_) write(kClear);
}

void ProgressLine::done(std::uint64_t bytes, const std::string& name) {
  ++done_;
  bytes_ += bytes;
  current_ = name;
}

void ProgressLine::draw() {
  if (!on_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_ < kInterval) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double megabytes = static_cast<double>(bytes_) / 1e6;
  char head[128];
  std::snprintf(head, sizeof head, "%llu/%llu files, %.1f MB, %.1f MB/s",
                static_cast<unsigned long long>(done_), static_cast<unsigned long long>(found_),
                megabytes, seconds > 0 ? megabytes / seconds : 0.0);
  std::string line = head;
  if (!current_.empty()) line += ", " + shownName(current_);
  // One line of the terminal, never two.
  winsize size{};
  const std::size_t width =
      ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 79;
  if (line.size() > width) line.resize(width);
  write(kClear + line);
  drawn_ = true;
}

void ProgressLine::write(const std::string& text) const {
  // The progress is for the eye: a failed write of it changes nothing.
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace tranko
