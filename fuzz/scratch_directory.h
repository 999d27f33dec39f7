// A scratch directory of a fuzz target's own, in memory where it can be,
// removed with everything in it when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tranko::fuzzing {

inline std::string& scratchDirectory() {
  static std::string path;
  return path;
}

// Creates the directory once; exits when it cannot.
inline const std::string& makeScratchDirectory() {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/tranko-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  scratchDirectory() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
  });
  return scratchDirectory();
}

}  // namespace tranko::fuzzing
