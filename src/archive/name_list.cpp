/*
 * Reads a list of file names into memory and tests whether a name leads out of its folder.
 * readNameList drops empty names; leavesFolder needs that, as it looks at the first character.
 */
#include "archive/name_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tranko {
namespace {

// The bytes of an open file, to its end; false with errno on a failed read.
bool readAll(int fd, std::string& data) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

int readNameList(const std::string& path, std::vector<std::string>& names) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string data;
  const bool read = readAll(fd, data);
  // Saved at once, because close() may change errno.
  const int error = errno;
  if (!standardInput) ::close(fd);
  if (!read) return error;
  const char separator = data.find('\0') != std::string::npos ? '\0' : '\n';
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find(separator, start);
    if (end == std::string::npos) end = data.size();
    if (end > start) names.push_back(data.substr(start, end - start));
    // A last name without a separator ends at data.size(), so this step ends the loop. "a\n\nb"
    // gives "a" and "b".
    start = end + 1;
  }
  return 0;
}

bool leavesFolder(const std::string& name) {
  if (name.front() == '/') return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::size_t end = slash == std::string::npos ? name.size() : slash;
    // Compares whole components: "a/../b" leaves the folder, "..a/b" does not.
    if (name.compare(start, end - start, "..") == 0) return true;
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}

}  // namespace tranko
