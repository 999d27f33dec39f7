/*
 * Turns one entry of the walk into its FileResult. Entries with nothing to convert get a
 * ready-made result; a regular file goes through a Job, which opens the source, settles its page,
 * streams the text through a ResultWriter and renames a temporary file over the target. The source
 * is measured before and after the conversion, and the target is replaced only if both measures
 * agree and the counts allow it. The RunState belongs to the worker and outlives the Job, so each
 * Job resets its failure fields first and closes the input at the end.
 */
#include "archive/file_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "archive/result_writer.h"
#include "cli/paths.h"
#include "cli/shown_name.h"
#include "codepages/pages.h"
#include "guess/page_guess.h"
#include "guess/repair_pages.h"
#include "run/block_loop.h"
#include "run/converter_options.h"
#include "run/files.h"
#include "run/input.h"
#include "run/output.h"
#include "run/repair_input.h"

namespace tranko {
namespace {

std::string pageName(std::uint8_t page) {
  return page < kPageCount ? std::string(kPageNames[page].names.front()) : std::string("auto");
}

bool isDiskFull(int error) {
  // A spent quota or a file size limit counts as a full disk too.
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Collisions and unconvertible characters keep the file from being written, so when either occurs
// the milder counts are not mentioned. With 2 collisions, 1 unconvertible and 5 filled, the reason
// names the 2 and the 1 and ends in "left as it was". With all counts zero it is empty.
std::string countsReason(const CharacterCounts& counts) {
  std::string reason;
  const auto add = [&](std::uint64_t n, const char* what) {
    if (n == 0) return;
    if (!reason.empty()) reason += ", ";
    reason += std::to_string(n) + what;
  };
  add(counts.collisions, " character(s) would look like letters of the output page");
  add(counts.unconvertible, " character(s) the output page cannot hold");
  if (!reason.empty()) return reason + "; left as it was";
  add(counts.nonAlphabet, " non-alphabet character(s) passed through unchanged");
  add(counts.transliterated, " character(s) written as the nearest the page has");
  add(counts.filled, " character(s) written as the fill text");
  return reason;
}

// The regular file already at `path` (not through a link), open for reading,
// or -1.
int openExisting(const std::string& path, struct stat& info) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then checked
  // on the descriptor, so it is the type of the very file that was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
  ::close(fd);
  return -1;
}

// Whether a file already holds what writing the result anew would give it:
// the source's permissions and time, and its owner and group, or this
// process's own where it could not give the source's.
bool holdsWhatARewriteGives(const struct stat& existing, const struct stat& source) {
  // run() goes on when fchown gives EPERM, and the result then keeps this process's ids. Without
  // accepting those here, such a file would be written anew on every run.
  const bool root = ::geteuid() == 0;
  return (existing.st_mode & 07777) == (source.st_mode & 07777) &&
         existing.st_mtim.tv_sec == source.st_mtim.tv_sec &&
         existing.st_mtim.tv_nsec == source.st_mtim.tv_nsec &&
         (existing.st_uid == source.st_uid || (!root && existing.st_uid == ::geteuid())) &&
         (existing.st_gid == source.st_gid || (!root && existing.st_gid == ::getegid()));
}

// An aggregate: convertEntry fills the members in the order they are declared, so a new or moved
// member must be matched there.
struct Job {
  const WalkEntry& entry;
  const ArchiveContext& context;
  RunState& state;
  FileResult result;
  TemporaryFile temporary;  // made and not yet renamed: removed on every way out
  int old = -1;             // the file a result into an output directory would replace

  ~Job() {
    if (state.inputFile >= 0) closeFile(state.inputFile);
    if (temporary.fd >= 0) ::close(temporary.fd);
    if (temporary.named) ::unlink(temporary.path.c_str());
    if (old >= 0) ::close(old);
  }

  FileResult& fail(int status, std::string reason) {
    result.outcome = FileOutcome::Failed;
    result.status = status;
    result.reason = std::move(reason);
    return result;
  }
  // A skipped file can still raise the run's status: hard links give 6, an unguessable page 2,
  // binary content 0.
  FileResult& skip(int status, std::string reason) {
    result.outcome = FileOutcome::Skipped;
    result.status = status;
    result.reason = std::move(reason);
    return result;
  }
  // For failures that convertInput or the writer left in the worker's state; an empty message gets
  // a general one.
  FileResult& failed() {
    const Failure& failure = state.failure;
    result.diskFull = isDiskFull(state.writeError);
    return fail(failure.status, failure.message.empty() ? "cannot be written" : failure.message);
  }

  FileResult& run(std::uint64_t number);
};

FileResult& Job::run(std::uint64_t number) {
  const RunSettings& conversion = context.conversion;
  const bool inPlace = context.archive.inPlace;
  result.path = entry.path;
  result.output = pageName(conversion.outputPage);
  result.input = pageName(conversion.inputPage);
  if (conversion.verbose) result.problems.emplace();

  // In place, a link named as an argument stays a link: the file it points to
  // is converted where it is.
  std::string target = inPlace ? entry.path : entry.outputPath;
  if (inPlace) {
    // rename() replaces a link itself, not the file it points to, so the final rename needs the
    // resolved path.
    char real[PATH_MAX];
    if (::realpath(entry.path.c_str(), real) == nullptr) return fail(3, std::strerror(errno));
    target = real;
  }

  RunSettings settings = conversion;
  settings.inputName = entry.path;
  OpenFile input;
  // The state comes from the worker's previous file; an old message or write error would otherwise
  // be reported for this one.
  state.failure = {};
  state.writeError = 0;
  if (!openInputFile(settings, state, input)) return fail(3, state.failure.message);
  // Taken from the open descriptor, so it describes the file being read even if the path is
  // replaced meanwhile. Its size, time, mode and owner are all used again below.
  struct stat before;
  if (::fstat(input.fd, &before) != 0) return fail(3, std::strerror(errno));
  result.bytes = static_cast<std::uint64_t>(before.st_size);
  if (inPlace && before.st_nlink > 1) {
    return skip(6, std::to_string(before.st_nlink) + " hard links; a new file would part them");
  }

  Converter& converter = state.converter;
  ConverterOptions options = converterOptionsOf(conversion, state.kernels);
  options.findProblems = conversion.verbose;
  converter.start(options);
  std::optional<guess::Repair> repair;
  // False means that reading failed. When no chain is found, the call succeeds with `repair`
  // empty, and the page is guessed or taken as given below.
  if (conversion.repair && !takeRepair(settings, state, options, repair)) {
    return fail(3, state.failure.message);
  }
  if (repair) {
    result.input = guess::repairPageName(repair->written);
    result.repair = guess::repairName(*repair);
    result.output = pageName(converter.outputPage());
  } else if (conversion.inputPage == kAutoPage) {
    // The guess works on text already read, so a first block is needed unless the input is at its
    // end.
    if (state.moreInput() && !readBlock(state, settings)) return fail(3, state.failure.message);
    const guess::Guess guess = converter.guessInput();
    const std::string verdict(guess::guessName(guess));
    if (guess.verdict != guess::Verdict::Page && guess.verdict != guess::Verdict::Ascii) {
      result.input = verdict;
      if (guess.verdict == guess::Verdict::Binary) return skip(0, "not text");
      return skip(2, "the page cannot be guessed (" + verdict + "); give it with -i");
    }
    result.input = verdict;
    // The output page may itself be automatic, so the converter is asked for the one it settled
    // on.
    result.output = pageName(converter.outputPage());
  }

  const bool write = !context.archive.dryRun;
  struct stat existing {};
  // Directories are made only once the page is settled: a file skipped above, or a dry run, leaves
  // no empty directories behind.
  if (write && !inPlace) {
    if (const int error = makeDirectories(directoryPart(target)); error != 0) {
      return fail(
          6, "cannot make the directory for " + shownName(target) + ": " + std::strerror(error));
    }
    old = openExisting(target, existing);
  }
  if (write) temporary.path = temporaryPathFor(target, number);
  ResultWriter writer(state, input.fd, inPlace ? input.fd : old, write, state.unnamedTemporaries,
                      temporary);
  const bool converted = convertInput(settings, state, writer.sink());
  // Taken before the failure check, so that a failed file still reports what was counted up to
  // there.
  result.counts = converter.counts();
  if (result.problems) result.problems = converter.problems().records();
  if (!converted) return failed();

  struct stat after;
  // A source edited during the conversion could give a mix of old and new text. If it had 4096
  // bytes before and has 5000 now, the result is dropped and the target stays as it was.
  if (::fstat(input.fd, &after) != 0) return fail(6, std::strerror(errno));
  if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
      after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
    return fail(6, "changed while it was read; left as it was");
  }
  const int status = statusOf(result.counts);
  result.status = status;
  result.reason = countsReason(result.counts);
  if (status == 6) return fail(6, result.reason);
  // Worked out in a dry run too, so that it can tell files that would change from those that would
  // not.
  const bool unchanged = writer.equalsInput(static_cast<std::uint64_t>(before.st_size));
  result.outcome = unchanged ? FileOutcome::Unchanged : FileOutcome::Converted;
  // A file that already holds the result, in place or in the output
  // directory from an earlier run, stays untouched, and so does its directory.
  if (!write || (inPlace && unchanged)) return result;
  // `existing` is filled only when `old` is open, hence the order of the tests. The outcome stays
  // as set above, since it compares the result with the source, not with the earlier result.
  if (old >= 0 && writer.equalsOld(static_cast<std::uint64_t>(existing.st_size)) &&
      holdsWhatARewriteGives(existing, before)) {
    return result;
  }
  if (!writer.create()) return failed();
  const int temporaryFd = temporary.fd;

  // The result keeps the file's permissions, owner and time.
  if (::fchown(temporaryFd, before.st_uid, before.st_gid) != 0 && errno != EPERM) {
    return fail(6, "cannot give the result its owner: " + std::string(std::strerror(errno)));
  }
  // UTIME_OMIT leaves the access time alone; only the modification time is carried over.
  const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
  if (::futimens(temporaryFd, times) != 0) return fail(6, std::strerror(errno));
  // The mode is given after fchown, because a change of owner can clear the setuid and setgid
  // bits.
  if (const int error = finishResultFile(temporary, before.st_mode & 07777); error != 0) {
    result.diskFull = isDiskFull(error);
    return fail(6, "cannot write " + shownName(temporary.path) + ": " + reasonText(error));
  }
  // The rename swaps the name in one step: a reader finds either the old file or the whole new
  // one.
  if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
    return fail(6,
                "cannot rename the result to " + shownName(target) + ": " + std::strerror(errno));
  }
  // From here the destructor has no temporary name left to remove.
  temporary.named = false;
  // The rename is a change to the directory, so syncing the file alone would not make it last
  // through a crash.
  syncDirectoryOf(target);
  return result;
}

}  // namespace

bool needsConversion(const WalkEntry& entry) {
  return entry.kind == WalkEntry::Kind::File;
}

// Starts from skipped with status 0; only an unreadable entry raises the status. A File entry
// would come out skipped without a reason, so it belongs to convertEntry.
FileResult resultOfEntry(const WalkEntry& entry, const ArchiveContext& context) {
  FileResult result;
  result.path = entry.path;
  result.input = pageName(context.conversion.inputPage);
  result.output = pageName(context.conversion.outputPage);
  result.outcome = FileOutcome::Skipped;
  if (context.conversion.verbose) result.problems.emplace();
  switch (entry.kind) {
    case WalkEntry::Kind::Directory:
      result.reason = "a directory; give -r to convert the files in it";
      break;
    case WalkEntry::Kind::Special:
      result.reason = "not a regular file";
      break;
    case WalkEntry::Kind::Link:
      result.reason = "a symbolic link, not followed";
      break;
    case WalkEntry::Kind::Unreadable:
      result.outcome = FileOutcome::Failed;
      result.status = 3;
      result.reason = std::strerror(entry.error);
      break;
    case WalkEntry::Kind::LeftTemporary:
      // What an interrupted run left behind goes.
      if (context.archive.inPlace && !context.archive.dryRun) ::unlink(entry.path.c_str());
      result.outcome = FileOutcome::NotBegun;
      result.path.clear();  // not one of the files: not listed
      break;
    case WalkEntry::Kind::File:
      break;
  }
  return result;
}

FileResult convertEntry(const WalkEntry& entry, std::uint64_t number, const ArchiveContext& context,
                        RunState& worker) {
  Job job{entry, context, worker, {}, {}, -1};
  // run() gives a reference into `job`; returning by value copies the result before the destructor
  // runs.
  return job.run(number);
}

}  // namespace tranko
