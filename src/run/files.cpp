/*
 * Wraps the POSIX calls that open input, create and fill a result file, and put it on the disk.
 * Functions with an error to report return it: 0, a positive errno, or one of the two negative
 * codes that reasonText also knows. A result file is made by createResultFile, filled through its
 * descriptor, then closed by finishResultFile, which also names it if it has no name yet. The copy
 * and read loops repeat a call that a signal interrupted.
 */
#include "run/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/paths.h"

namespace tranko {

int openInput(const std::string& path, OpenFile& file) {
  // O_NONBLOCK keeps a FIFO from hanging the open; the type check follows.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  // The error is stored before close, which may overwrite errno. Clearing the status flags as the
  // last check takes O_NONBLOCK off again, so later reads are ordinary ones; `file` is set only on
  // success.
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = kNotRegular;
  } else if (::fcntl(fd, F_SETFL, 0) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  file = OpenFile{fd, static_cast<std::uint64_t>(info.st_size), {info.st_dev, info.st_ino}};
  return 0;
}

int openStandardStream(int stream, OpenFile& file) {
  // Closing the duplicate leaves the standard stream open, but both share one file position.
  const int fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  struct stat info;
  int error = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  // A stream open for reading and writing fits either direction; standard input open only for
  // writing gives EBADF.
  const int wanted = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
  if (::fstat(fd, &info) != 0 || flags < 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if ((flags & O_ACCMODE) != wanted && (flags & O_ACCMODE) != O_RDWR) {
    error = EBADF;
  }
  if (error != 0) {
    ::close(fd);
    return error;
  }
  // The size stays 0 even when the stream is redirected to a regular file.
  file = OpenFile{fd, 0, {info.st_dev, info.st_ino}};
  return 0;
}

bool isRegularFile(int fd) {
  struct stat info;
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool isSameEntry(const std::string& path, FileIdentity identity) {
  struct stat info;
  // Inode numbers are unique only within one device, so both must match. A symbolic link to the
  // file has an inode of its own and gives false.
  return ::lstat(path.c_str(), &info) == 0 && info.st_dev == identity.device &&
         info.st_ino == identity.inode;
}

bool isSpecialFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ||
                                              S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::optional<std::string> linkTarget(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return std::nullopt;
  return std::string(real);
}

int makeDirectories(const std::string& path) {
  // Trailing slashes go first, "a/b//" becoming "a/b", while "/" stays as it is.
  std::string directory = path;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (directory.empty() || ::mkdir(directory.c_str(), 0777) == 0 || errno == EEXIST) return 0;
  if (errno != ENOENT) return errno;
  // With only "a" there, "a/b/c" first fails with ENOENT, the call for "a/b" makes that, and the
  // last mkdir can then succeed. A parent equal to the path would recurse for ever.
  const std::string parent = directoryPart(directory);
  if (parent.empty() || parent == directory) return ENOENT;
  if (const int error = makeDirectories(parent); error != 0) return error;
  return ::mkdir(directory.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

mode_t resultMode(const std::string& target) {
  struct stat info;
  // The mask drops the set-user-ID, set-group-ID and sticky bits.
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
  // umask tells the old mask only by setting a new one, so the old one is put back at once; a mask
  // of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int createTemporary(const std::string& path, int& fd, FileIdentity& identity) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  // O_EXCL makes the open fail if the name came back after the unlink.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  struct stat info;
  if (::fstat(fd, &info) != 0) return errno;
  identity = {info.st_dev, info.st_ino};
  return 0;
}

int createResultFile(const std::string& path, bool unnamed, TemporaryFile& file) {
  file = {-1, path, false};
  if (unnamed) {
    const std::string part = directoryPart(path);
    const std::string directory = part.empty() ? "." : part;
    // O_TMPFILE takes a directory, not a name. O_EXCL is left out because it would forbid linking
    // the file in later.
    file.fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Any refusal (a file system without unnamed files above all) leaves the
    // named file, which fails for the reasons that concern the user.
    if (file.fd >= 0) return 0;
  }
  FileIdentity identity;
  const int error = createTemporary(path, file.fd, identity);
  file.named = error == 0;
  return error;
}

namespace {

// Gives an unnamed file the name of `file.path`, removing a stale entry of
// that name first. Through the descriptor itself where the kernel lets a
// process name its own unnamed file, else through its /proc entry.
int nameUnnamed(TemporaryFile& file) {
  if (::unlink(file.path.c_str()) != 0 && errno != ENOENT) return errno;
  if (::linkat(file.fd, "", AT_FDCWD, file.path.c_str(), AT_EMPTY_PATH) != 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    // The /proc entry is a symbolic link, so it must be followed to reach the open file.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return errno;
    }
  }
  file.named = true;
  return 0;
}

}  // namespace

int finishResultFile(TemporaryFile& file, mode_t mode) {
  int error = 0;
  // The mode is set before the flush so that fsync covers it too.
  if (::fchmod(file.fd, mode) != 0 || ::fsync(file.fd) != 0) error = errno;
  // Named only once it is on the disk: a crash leaves no half result behind.
  if (error == 0 && !file.named) error = nameUnnamed(file);
  // The descriptor is closed after a failure too, and the first error is the one reported.
  const int closeError = closeFile(file.fd);
  return error != 0 ? error : closeError;
}

int copyStart(int from, int to, std::uint64_t count) {
  // Reading goes by `at` and leaves the file position of `from` alone; writing moves that of `to`.
  loff_t at = 0;
  while (count > 0) {
    const ssize_t copied = ::copy_file_range(from, &at, to, nullptr, count, 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied > 0) {
      count -= static_cast<std::uint64_t>(copied);
      continue;
    }
    if (copied == 0) return kShortRead;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // Where the kernel cannot copy between these files, through a buffer.
    std::uint8_t buffer[65536];
    // `at` and `count` carry over: if 60000 of 100000 bytes were copied before the refusal, this
    // loop reads on at 60000 with 40000 left.
    while (count > 0) {
      const ssize_t got = ::pread(from, buffer, std::min<std::uint64_t>(count, sizeof buffer), at);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno;
      if (got == 0) return kShortRead;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
        if (put < 0 && errno == EINTR) continue;
        // A write of nothing counts as a full disk, so the loop cannot spin.
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        done += put;
      }
      at += got;
      count -= static_cast<std::uint64_t>(got);
    }
  }
  return 0;
}

int readFully(int fd, std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t got = ::read(fd, data, count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return kShortRead;
    data += got;
    count -= static_cast<std::size_t>(got);
  }
  return 0;
}

int finishTemporary(int& fd, mode_t mode) {
  int error = 0;
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
  const int closeError = closeFile(fd);
  return error != 0 ? error : closeError;
}

int closeFile(int& fd) {
  const int result = ::close(fd);
  // The number is forgotten even when close fails, so that a later close cannot hit another file
  // that was given the same one.
  fd = -1;
  return result != 0 ? errno : 0;
}

void syncDirectoryOf(const std::string& path) {
  const std::string part = directoryPart(path);
  const std::string directory = part.empty() ? "." : part;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Best effort: the rename has happened; some file systems cannot sync a directory.
  ::fsync(fd);
  ::close(fd);
}

std::string reasonText(int error) {
  // errno values are positive, so the two negative codes cannot clash with them; they are sorted
  // out before strerror, which does not know them.
  if (error == kNotRegular) return "not a regular file";
  if (error == kShortRead) return "the file ended before its size was read";
  return std::strerror(error);
}

}  // namespace tranko
