// The file-system services of a run, on POSIX. Each gives 0 or an errno value.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tranko {

// Which file an open descriptor or a directory entry is.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// A file the run opened: its descriptor, its size when it has one, and which file it is.
struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;
  FileIdentity identity;
};

// Opens a regular file for reading without blocking on a FIFO or device.
// A directory gives EISDIR, any other non-regular file kNotRegular.
inline constexpr int kNotRegular = -1;
int openInput(const std::string& path, OpenFile& file);

// A standard stream under a descriptor of the run's own, which it may close.
// A directory gives EISDIR, a stream not open in the wanted direction EBADF.
int openStandardStream(int stream, OpenFile& file);

// Whether the file is a regular file: only then can it be the same file twice.
bool isRegularFile(int fd);

// True when the entry at `path` (not following a symbolic link) is this file.
bool isSameEntry(const std::string& path, FileIdentity identity);

// Whether `path` names (through a symbolic link too) a device, a FIFO or a
// socket: an entry the result must not replace.
bool isSpecialFile(const std::string& path);

// The real path of the file a symbolic link leads to; nothing when `path` is
// no symbolic link, or leads nowhere.
std::optional<std::string> linkTarget(const std::string& path);

// Makes the directory and those above it that are missing (mkdir -p); an
// empty path is the working directory.
int makeDirectories(const std::string& path);

// The permission bits the result gets: those of the target when it is a
// regular file (through a symbolic link too), else 0666 less the umask.
mode_t resultMode(const std::string& target);

// Removes any entry of the name, then creates a fresh file exclusively, never
// through a link, with mode 0600 while it is being written.
int createTemporary(const std::string& path, int& fd, FileIdentity& identity);

// A temporary file for a result in the directory of the name it will take.
// Unnamed where the file system allows it: one that is not kept is gone with
// its descriptor and leaves no trace in the directory, not even a time.
struct TemporaryFile {
  int fd = -1;
  std::string path;    // the name it has, or takes before it is renamed
  bool named = false;  // whether `path` is its entry now (and to be removed)
};

// Creates the file for `path`: unnamed when `unnamed` is set and the file
// system has unnamed files, else as createTemporary does.
int createResultFile(const std::string& path, bool unnamed, TemporaryFile& file);

// Gives the written file its final mode, flushes it to the disk, gives an
// unnamed one its name and closes it: then `path` holds the whole result.
int finishResultFile(TemporaryFile& file, mode_t mode);

// Copies the first `count` bytes of `from` to where `to` stands.
int copyStart(int from, int to, std::uint64_t count);

// Reads exactly `count` bytes; a file that ends early gives kShortRead.
inline constexpr int kShortRead = -2;
int readFully(int fd, std::uint8_t* data, std::size_t count);

// Gives the written file its final mode, flushes it to the disk and closes it.
int finishTemporary(int& fd, mode_t mode);

int closeFile(int& fd);

// Flushes the directory that holds `path`, so that a rename there is durable.
void syncDirectoryOf(const std::string& path);

// The text of an errno value or of the two conditions above.
std::string reasonText(int error);

}  // namespace tranko
