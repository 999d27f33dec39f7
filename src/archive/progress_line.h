// The progress line of an archive run on a terminal: files done of all
// found, megabytes, the rate and the file at hand, redrawn at most ten times
// a second on standard error, and gone at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tranko {

class ProgressLine {
 public:
  // Draws only when `fd` is a terminal and `wanted`.
  ProgressLine(int fd, bool wanted);
  ~ProgressLine();  // clears the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void found() { ++found_; }
  void done(std::uint64_t bytes, const std::string& name);
  // Redraws the line when a tenth of a second has passed since the last time.
  void draw();

 private:
  using Clock = std::chrono::steady_clock;
  void write(const std::string& text) const;

  int fd_;
  bool on_;
  std::uint64_t found_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::string current_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  bool drawn_ = false;
};

}  // namespace tranko
