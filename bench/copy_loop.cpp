// The plainest program that reads and writes every byte: standard input to
// standard output in blocks of the size tranko uses. bench/run measures
// tranko against it, which shows what the conversion itself costs.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "convert/buffers.h"

int main() {
  std::vector<char> buffer(tranko::kBlockSize);
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::perror("read");
      return 1;
    }
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::write(STDOUT_FILENO, buffer.data() + done, got - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        std::perror("write");
        return 1;
      }
      done += written;
    }
  }
}
