#include "archive/archive_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/file_job.h"
#include "archive/name_list.h"
#include "archive/name_renames.h"
#include "archive/progress_line.h"
#include "archive/report.h"
#include "archive/stop_signals.h"
#include "archive/tree_walk.h"
#include "cli/shown_name.h"
#include "cli/usage.h"
#include "run/problem_lines.h"

namespace tranko {
namespace {

using namespace std::chrono_literals;

// How many files may be found ahead of the oldest one not yet done, per job:
// enough to keep every job busy, few enough to keep the memory small.
constexpr std::uint64_t kAheadPerJob = 16;

// Two arguments, or two names of the list, whose results would take the
// same place.
bool collide(const ArchiveSettings& archive, const std::vector<std::string>* listed,
             std::ostream& out) {
  std::map<std::string, std::string> targets;
  const std::string folder = archive.inputs.empty() ? "" : archive.inputs.front();
  const std::string base =
      folder.empty() ? archive.outputDirectory : outputPathOf(folder, archive.outputDirectory);
  for (const std::string& argument : listed != nullptr ? *listed : archive.inputs) {
    const std::string target = listed != nullptr
                                   ? (base.back() == '/' ? base : base + "/") + argument
                                   : outputPathOf(argument, archive.outputDirectory);
    const auto [at, fresh] = targets.emplace(target, argument);
    if (!fresh) {
      out << "Cannot convert " << shownName(at->second) << " and " << shownName(argument)
          << ": both would be written to " << shownName(target) << "." << kLineEnd;
      return true;
    }
  }
  return false;
}

struct Tally {
  std::uint64_t converted = 0, unchanged = 0, skipped = 0, failed = 0, notBegun = 0;
  int status = 0;
  std::vector<std::string> attention;  // the lines of each file that needs it, with their ends
};

// With -v a file whose characters were counted has its line, an unchanged
// one too, and the problem lines follow it, indented.
std::string attentionLines(const FileResult& result) {
  const bool warned = result.outcome == FileOutcome::Converted && !result.reason.empty();
  const std::string problems = result.problems ? problemLines(*result.problems, "  ") : "";
  if (!warned && problems.empty() && result.outcome != FileOutcome::Skipped &&
      result.outcome != FileOutcome::Failed) {
    return "";
  }
  return shownName(result.path) + ": " + outcomeName(result.outcome) + ": " + result.reason +
         kLineEnd + problems;
}

// The files handed to the jobs, and their results until their turn comes.
class Pool {
 public:
  Pool(unsigned jobs, const ArchiveContext& context, std::vector<std::unique_ptr<RunState>>& states)
      : context_(context) {
    try {
      for (unsigned i = 0; i < jobs; ++i) {
        threads_.emplace_back([this, &state = *states[i]] { work(state); });
      }
    } catch (...) {
      // A thread that cannot be started: the ones that were end before the
      // error goes on, as no file has been handed out yet.
      close();
      for (std::thread& thread : threads_) thread.join();
      throw;
    }
  }
  ~Pool() {
    close();
    for (std::thread& thread : threads_) thread.join();
  }

  void add(std::uint64_t number, WalkEntry&& entry) {
    std::lock_guard lock(mutex_);
    queue_.push_back({number, std::move(entry)});
    wake_.notify_one();
  }
  void put(std::uint64_t number, FileResult&& result) {
    std::lock_guard lock(mutex_);
    finished_.emplace(number, std::move(result));
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake_.notify_all();
  }
  // The result of file `number` once it is there; waits a tenth of a second
  // at most.
  std::optional<FileResult> take(std::uint64_t number) {
    std::unique_lock lock(mutex_);
    auto at = finished_.find(number);
    if (at == finished_.end()) {
      done_.wait_for(lock, 100ms, [&] { return finished_.count(number) != 0; });
      at = finished_.find(number);
      if (at == finished_.end()) return std::nullopt;
    }
    FileResult result = std::move(at->second);
    finished_.erase(at);
    return result;
  }

 private:
  struct Pending {
    std::uint64_t number;
    WalkEntry entry;
  };

  void work(RunState& state) {
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return;
      Pending pending = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      FileResult result;
      if (context_.stop.load()) {
        result.path = pending.entry.path;
        result.outcome = FileOutcome::NotBegun;
      } else {
        result = convertEntry(pending.entry, pending.number, context_, state);
        // Later files would find no room either.
        if (result.diskFull) context_.stop.store(true);
      }
      lock.lock();
      finished_.emplace(pending.number, std::move(result));
      done_.notify_one();
    }
  }

  const ArchiveContext& context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Pending> queue_;
  std::map<std::uint64_t, FileResult> finished_;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// The walk as a list for scripts, to hand out in parts with --files-from:
// for each entry, the number of its argument, its size and its path below
// the argument (empty for the argument itself), separated by tabs and ended
// by a NUL. What an interrupted run left behind goes now, as a run would
// remove it, and is not listed.
int listWalk(const ArchiveSettings& archive, FileIdentity skip, std::ostream& out) {
  const RunSettings conversion;
  std::atomic<bool> stop{false};
  const ArchiveContext context{conversion, archive, stop};
  walkArguments(archive, skip, [&](WalkEntry&& entry) {
    if (entry.kind == WalkEntry::Kind::LeftTemporary) {
      resultOfEntry(entry, context);
    } else {
      out << entry.argument << '\t' << entry.size << '\t' << entry.name << '\0';
    }
    return true;
  });
  return 0;
}

}  // namespace

int runArchive(const RunSettings& conversion, const ArchiveSettings& archive, std::ostream& out,
               int& signal) {
  signal = 0;
  std::vector<std::string> names;
  const bool listed = !archive.filesFrom.empty();
  if (listed) {
    if (const int error = readNameList(archive.filesFrom, names); error != 0) {
      out << "Cannot read the list " << shownName(archive.filesFrom) << ": " << std::strerror(error)
          << kLineEnd;
      return 3;
    }
    if (!archive.outputDirectory.empty()) {
      for (const std::string& name : names) {
        if (leavesFolder(name)) {
          out << "Cannot place " << shownName(name)
              << " in the output directory: it is absolute or goes up with \"..\"." << kLineEnd;
          return 1;
        }
      }
    }
  }
  FileIdentity skip;
  if (!archive.outputDirectory.empty()) {
    if (collide(archive, listed ? &names : nullptr, out)) return 1;
    if (!archive.dryRun) {
      if (const int error = makeDirectories(archive.outputDirectory); error != 0) {
        out << "Cannot make the output directory " << shownName(archive.outputDirectory) << ": "
            << std::strerror(error) << kLineEnd;
        return 6;
      }
    }
    struct stat info;
    if (::stat(archive.outputDirectory.c_str(), &info) == 0) skip = {info.st_dev, info.st_ino};
  }
  int report = -1;
  if (!archive.reportPath.empty()) {
    report = ::open(archive.reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (report < 0) {
      out << "Cannot write the report " << shownName(archive.reportPath) << ": "
          << std::strerror(errno) << kLineEnd;
      return 6;
    }
  }

  if (archive.listFiles) {
    if (report >= 0) ::close(report);
    return listWalk(archive, skip, out);
  }

  const unsigned jobs =
      archive.jobs != 0 ? archive.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::unique_ptr<RunState>> states;
  for (unsigned i = 0; i < jobs; ++i) {
    states.push_back(std::make_unique<RunState>());
    if (!reserveBuffers(*states.back())) {
      out << "Not enough memory for the conversion buffers." << kLineEnd;
      if (report >= 0) ::close(report);
      return 6;
    }
  }

  std::atomic<bool> stop{false};
  for (auto& state : states) state->stop = &stop;
  Tally tally;
  bool reportFailed = false;
  int caught = 0;
  {
    const StopSignals signals(stop);
    ArchiveContext context{conversion, archive, stop};
    ProgressLine progress(STDERR_FILENO, !archive.quiet);
    Pool pool(jobs, context, states);
    std::uint64_t found = 0;
    std::uint64_t handled = 0;

    const auto handle = [&](FileResult&& result) {
      ++handled;
      progress.done(result.bytes, result.path);
      switch (result.outcome) {
        case FileOutcome::Converted:
          ++tally.converted;
          break;
        case FileOutcome::Unchanged:
          ++tally.unchanged;
          break;
        case FileOutcome::Skipped:
          ++tally.skipped;
          break;
        case FileOutcome::Failed:
          ++tally.failed;
          break;
        case FileOutcome::NotBegun:
          if (!result.path.empty() && stop.load()) ++tally.notBegun;
          return;
      }
      tally.status = std::max(tally.status, result.status);
      if (std::string lines = attentionLines(result); !lines.empty()) {
        tally.attention.push_back(std::move(lines));
      }
      if (report >= 0 && !reportFailed) {
        const std::string line = reportLine(result);
        reportFailed =
            ::write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size());
      }
    };
    // Hands on every result whose turn has come; waits for one at most a
    // tenth of a second.
    const auto handleReady = [&] {
      while (handled < found) {
        std::optional<FileResult> result = pool.take(handled);
        if (!result) break;
        handle(std::move(*result));
      }
      progress.draw();
    };

    const auto visit = [&](WalkEntry&& entry) {
      if (stop.load()) return false;
      progress.found();
      const std::uint64_t number = found++;
      if (needsConversion(entry)) {
        pool.add(number, std::move(entry));
      } else {
        pool.put(number, resultOfEntry(entry, context));
      }
      while (found - handled > kAheadPerJob * jobs && !stop.load()) handleReady();
      return !stop.load();
    };
    if (listed) {
      walkListedNames(archive, names, skip, visit);
    } else {
      walkArguments(archive, skip, visit);
    }
    pool.close();
    while (handled < found) handleReady();
    caught = signals.caught();
  }

  if (caught != 0) out << "Interrupted: the files at hand were left as they were." << kLineEnd;
  out << tally.converted << " converted, " << tally.unchanged << " unchanged, " << tally.skipped
      << " skipped, " << tally.failed << " failed";
  if (tally.notBegun > 0) out << ", " << tally.notBegun << " not begun";
  out << (archive.dryRun ? " (a dry run: nothing was written)." : ".") << kLineEnd;
  for (const std::string& lines : tally.attention) out << lines;
  // The names go once the files are done, the contents of a directory before it.
  if (archive.names && caught == 0) {
    tally.status = std::max(tally.status, renameNames(archive, conversion.repair, out, report));
  }
  if (report >= 0 && (::close(report) != 0 || reportFailed)) {
    out << "Cannot write the report " << shownName(archive.reportPath) << "." << kLineEnd;
    tally.status = 6;
  }
  if (caught != 0) {
    signal = caught;
    return 128 + caught;
  }
  if (tally.notBegun > 0) tally.status = 6;
  return tally.status;
}

}  // namespace tranko
