"""Converts files and trees with the work spread over a Dask cluster.

    /usr/bin/python3 -m tranko.cluster [--scheduler ADDRESS] [--tranko PATH]
        [--batch N] [--work-dir DIR] [tranko's archive options]
        --in-place|--output-dir=DIR [-r] FILE|DIR...

It gives what one run of tranko gives with the same options: the same files,
the same lines and summary, the same report and the same exit status. The
program decides everything about each file; this module only asks it for the
walk (--list-files), cuts the walk into batches of consecutive entries, has
the workers run the program on each batch (--files-from) and puts the
batches' reports and lines back together in walk order.

Every path must be the same on every worker: the tree, the current
directory, the program and the work directory live on a shared file system.
A batch keeps a journal in the work directory: the report and the lines of
each attempt. When a worker dies, the scheduler hands its batches to another
worker; the program of the dead worker gets SIGTERM and stops between two
files, and the new attempt keeps what the old one reported as done, so that
no file is converted twice and every file is reported once.
"""

import fcntl
import json
import logging
import math
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

USAGE = """\
Usage: /usr/bin/python3 -m tranko.cluster [--scheduler ADDRESS] [--tranko PATH]
         [--batch N] [--work-dir DIR] [tranko's archive options]
         --in-place|--output-dir=DIR [-r] FILE|DIR...

Converts as one run of tranko with the same options would, on the workers of
a Dask cluster. Without --scheduler it starts a cluster of its own on this
machine.

  --scheduler ADDRESS  the scheduler, as tcp://HOST:PORT
  --tranko PATH        the program, at this path on every worker (default:
                       tranko found on PATH here, made absolute)
  --batch N            files per batch (default: chosen from the number of
                       files and of the workers' threads)
  --work-dir DIR       where the batches keep their journals, on the shared
                       file system (default: a new folder in the current
                       directory; with a cluster of its own, in /tmp)
"""

DRIVER_OPTIONS = ("--scheduler", "--tranko", "--batch", "--work-dir")
LINE_END = b"\r\n"
# The summary of a run; the lines after it are the files' lines.
SUMMARY = re.compile(rb"^\d+ converted, \d+ unchanged, \d+ skipped, \d+ failed")
INTERRUPTED = b"Interrupted: the files at hand were left as they were."
STOP_FILE = "stop"
# How often a batch looks whether the run is to stop.
POLL_SECONDS = 0.2


class UsageError(Exception):
    pass


class Failure(Exception):
    """The cluster could not do the run: no scheduler, no program, a batch
    that failed on every worker it was given to."""


# --- The command line ---------------------------------------------------------


class Settings:
    def __init__(self):
        self.scheduler = None
        self.tranko = None
        self.batch = 0
        self.work_dir = None
        self.program = []  # the program's arguments, in order
        self.options = []  # the same without the inputs, the report, -q and -j
        self.inputs = []
        self.report = None
        self.quiet = False
        self.jobs = None
        self.dry_run = False


def parse(argv):
    settings = Settings()
    i = 0
    while i < len(argv):
        arg = argv[i]
        name, equals, value = arg.partition("=")
        if name in DRIVER_OPTIONS:
            if not equals:
                if i + 1 == len(argv):
                    raise UsageError(f"{name} needs a value")
                i += 1
                value = argv[i]
            if not value:
                raise UsageError(f"{name} needs a value")
            if name == "--batch":
                if not value.isdigit() or int(value) < 1:
                    raise UsageError("--batch takes a number of files, at least 1")
                settings.batch = int(value)
            else:
                setattr(settings, name[2:].replace("-", "_"), value)
        elif arg in ("-h", "--help"):
            print(USAGE, end="")
            raise SystemExit(0)
        elif name in ("--files-from", "--list-files"):
            raise UsageError(f"{name} is the cluster's own way of handing out files")
        else:
            settings.program.append(arg)
        i += 1
    for arg in settings.program:
        if arg and not arg.startswith("-"):
            settings.inputs.append(arg)
        elif arg.startswith("--report="):
            settings.report = arg[len("--report="):]
        elif arg in ("-q", "--quiet"):
            settings.quiet = True
        elif arg.startswith("--jobs=") or (arg.startswith("-j") and len(arg) > 2):
            settings.jobs = arg
        else:
            settings.dry_run = settings.dry_run or arg == "--dry-run"
            settings.options.append(arg)
    return settings


def find_program(settings):
    path = settings.tranko or shutil.which("tranko")
    if not path:
        raise UsageError("no tranko program on PATH; give --tranko PATH")
    return os.path.abspath(path)


# --- The walk and its batches -------------------------------------------------


class Batch:
    def __init__(self, number, folder):
        self.number = number
        self.folder = folder  # the argument the names are below; None: the items are arguments
        self.items = []  # names below the folder, or arguments, as bytes
        self.size = 0
        self.last = b""  # the path of the last entry, for the progress line


def list_walk(tranko, settings):
    """The program's walk, or the program's output and status when it refuses."""
    argv = [tranko, *settings.options, *settings.inputs, "--list-files"]
    if settings.report is not None:
        argv.append("--report=" + settings.report)  # made, or refused, as one run would
    done = subprocess.run(argv, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, check=False)
    listing = done.stdout
    if done.returncode != 0 or (listing and not listing.endswith(b"\0")):
        return None, listing, done.returncode
    entries = []
    for record in listing.split(b"\0")[:-1]:
        argument, size, name = record.split(b"\t", 2)
        entries.append((int(argument), int(size), name))
    return entries, b"", 0


def joined(folder, name):
    return folder + name if folder.endswith(b"/") else folder + b"/" + name


def cut(entries, inputs, batch_size):
    """Batches of consecutive entries below one argument, or of arguments."""
    batches = []
    current = None
    for argument, size, name in entries:
        folder = os.fsencode(inputs[argument]) if name else None
        if current is None or current.folder != folder or len(current.items) >= batch_size:
            current = Batch(len(batches), folder)
            batches.append(current)
        current.items.append(name if name else os.fsencode(inputs[argument]))
        current.size += size
        current.last = joined(folder, name) if name else current.items[-1]
    return batches


def batch_size_for(count, threads):
    # Enough batches to keep every thread busy to the end, few enough that a
    # batch's start (a process, a task) stays small beside its files.
    return max(16, min(400, math.ceil(count / (max(1, threads) * 6))))


# --- One batch, on a worker ---------------------------------------------------


def _report_lines(path):
    """The whole lines of a report: a program killed while it wrote one
    leaves a part of it."""
    try:
        with open(path, "rb") as report:
            lines = report.read().splitlines(keepends=True)
    except FileNotFoundError:
        return []
    if lines and not lines[-1].endswith(b"\n"):
        lines.pop()
    return lines


def _path_of(entry):
    return bytes.fromhex(entry["path_hex"]) if "path_hex" in entry else \
        entry["path"].encode("utf-8")


def _line_from_report(entry):
    """The line of a file that needs one, as the program writes it after the
    summary, made from the file's report line (without the lines of -v that
    follow it: the report has their facts, not their text)."""
    outcome, reason = entry["outcome"], entry["reason"]
    warned = outcome == "converted" and reason
    if outcome not in ("skipped", "failed") and not warned and not entry.get("problems"):
        return None
    text = shown(_path_of(entry)) + f": {outcome}: {reason}"
    return text.encode("utf-8", "surrogateescape") + LINE_END


def _file_lines(path):
    """The lines of the files after the summary; None when there is no summary."""
    try:
        with open(path, "rb") as out:
            lines = out.read().split(LINE_END)
    except FileNotFoundError:
        return None
    for at, line in enumerate(lines):
        if SUMMARY.match(line):
            return [line + LINE_END for line in lines[at + 1:] if line]
    return None


def _kept_from(base, attempt):
    """What an earlier attempt of the batch did for good: the entries it
    reported, but for a failed last one, which may have been the file at hand
    when it was stopped (a failed file is left as it was, so it runs again)."""
    report = _report_lines(f"{base}.{attempt}.report")
    lines = _file_lines(f"{base}.{attempt}.out")
    if lines is None:
        # Killed before its lines, with the machine it ran on: its report,
        # written file by file, says what it did.
        lines = [line for line in map(_line_from_report, map(json.loads, report)) if line]
    if report:
        last = json.loads(report[-1])
        if last["outcome"] == "failed":
            report.pop()
            # Its line, and whatever lines follow it.
            head = shown(_path_of(last)).encode("utf-8", "surrogateescape") + b": failed: "
            while lines and not lines.pop().startswith(head):
                pass
    return report, lines


def _start(argv, names, cwd, out, errors, lock):
    # The program gets SIGTERM when this worker dies, and then stops between
    # two files; it holds the batch's lock until it has ended.
    if shutil.which("setpriv"):
        argv = [b"setpriv", b"--pdeathsig", b"TERM", b"--", *argv]
    return subprocess.Popen(
        argv,
        stdin=subprocess.PIPE if names is not None else subprocess.DEVNULL,
        stdout=out,
        stderr=errors,
        cwd=cwd,
        pass_fds=(lock,),
    )


def _feed(process, names):
    """Writes the names to the program. A program that ends before it has
    read them all closes the pipe: its status and output say why, so the
    closed pipe is no error of its own."""
    try:
        process.stdin.write(names)
    except BrokenPipeError:
        pass
    try:
        process.stdin.close()
    except BrokenPipeError:
        pass


def run_batch(plan):
    """Runs the program on the batch's entries not yet done by an earlier
    attempt; gives the batch's report lines and file lines, how many of its
    entries were not begun, and whether the run was stopped."""
    base = os.path.join(plan["journal"], f"batch{plan['number']}")
    stop = os.path.join(plan["journal"], STOP_FILE)
    items = plan["items"]
    with open(base + ".lock", "ab") as lock:
        fcntl.flock(lock.fileno(), fcntl.LOCK_EX)
        report, lines, attempt = [], [], 0
        while os.path.exists(f"{base}.{attempt}.out"):
            kept_report, kept_lines = _kept_from(base, attempt)
            report += kept_report
            lines += kept_lines
            attempt += 1
        remaining = items[len(report):]
        result = {"report": report, "lines": lines, "not_begun": 0, "stopped": False}
        if not remaining:
            return result
        if os.path.exists(stop):
            result["not_begun"] = len(remaining)
            return result
        report_path = f"{base}.{attempt}.report"
        argv = [*plan["argv"], b"--report=" + os.fsencode(report_path)]
        if plan["folder"] is None:
            argv += remaining
            names = None
        else:
            argv += [b"--files-from=-", plan["folder"]]
            names = b"".join(name + b"\0" for name in remaining)
        sent = threading.Event()
        with open(f"{base}.{attempt}.out", "wb") as out, \
                open(f"{base}.{attempt}.err", "wb") as errors:
            process = _start(argv, names, plan["cwd"], out, errors, lock.fileno())
            ended = threading.Event()

            def watch():
                while not ended.wait(POLL_SECONDS):
                    if os.path.exists(stop):
                        sent.set()
                        process.send_signal(signal.SIGTERM)
                        return

            watcher = threading.Thread(target=watch, daemon=True)
            try:
                watcher.start()
                if names is not None:
                    _feed(process, names)
                status = process.wait()
            finally:
                # Whatever went wrong here, the program does not outlive its
                # batch unreaped.
                if process.returncode is None:
                    process.kill()
                    process.wait()
                ended.set()
                if watcher.ident is not None:
                    watcher.join()
        done = _report_lines(report_path)
        said = _file_lines(f"{base}.{attempt}.out")
        program = f"{plan['argv'][0].decode(errors='replace')} on {socket.gethostname()}"
        if said is None and 0 <= status < 128:
            # Not a run of the batch at all: the program here took another
            # command line, an older one perhaps.
            # Its first word on standard output, or else on standard error.
            first = ""
            for said_in in (f"{base}.{attempt}.out", f"{base}.{attempt}.err"):
                with open(said_in, "rb") as text:
                    first = first or text.readline().strip().decode("utf-8", "replace")
            raise RuntimeError(f"{program} ended with status {status} and no summary"
                               + (f": {first}" if first else ""))
        if status < 0 and not _stopped_by_the_run(-status, sent, stop):
            # A signal this run did not send: a crash, or a kill from outside.
            # The files it did are in the journal for the next attempt.
            raise RuntimeError(f"{program} was killed by {_signal_name(-status)}")
        result["report"] += done
        result["lines"] += said or []
        result["not_begun"] = len(remaining) - len(done)
        result["stopped"] = status < 0 or status >= 128
        return result


def _stopped_by_the_run(number, sent, stop):
    """Whether the signal that ended the program came from the run being
    stopped: sent by the batch, or the signal of a terminal that reached the
    driver too, which then makes the stop file in a moment."""
    if sent.is_set():
        return True
    if number not in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        return False
    deadline = time.monotonic() + 5 * POLL_SECONDS
    while not os.path.exists(stop):
        if time.monotonic() > deadline:
            return False
        time.sleep(POLL_SECONDS / 4)
    return True


def _signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"signal {number}"


# --- The run ------------------------------------------------------------------


def shown(path):
    """A name as the program shows it in a line: quoted and escaped when it
    holds control characters."""
    text = os.fsdecode(path)
    if not any(ord(c) < 32 or ord(c) == 127 for c in text):
        return text
    escapes = {"\n": "\\n", "\t": "\\t", "\r": "\\r", "'": "\\'", "\\": "\\\\"}
    return "'" + "".join(
        escapes.get(c, f"\\{ord(c):03o}" if ord(c) < 32 or ord(c) == 127 else c) for c in text
    ) + "'"


class Progress:
    """The progress line on a terminal: files done of all found, megabytes,
    the rate and the file at hand, at most ten times a second, gone at the end."""

    def __init__(self, found, wanted):
        self.on = wanted and os.isatty(2)
        self.found = found
        self.done = 0
        self.bytes = 0
        self.current = b""
        self.start = time.monotonic()
        self.last = 0.0
        self.drawn = False

    def add(self, batch):
        self.done += len(batch.items)
        self.bytes += batch.size
        self.current = batch.last
        self.draw()

    def draw(self):
        now = time.monotonic()
        if not self.on or (self.drawn and now - self.last < 0.1):
            return
        self.last = now
        megabytes = self.bytes / 1e6
        rate = megabytes / (now - self.start) if now > self.start else 0.0
        line = f"{self.done}/{self.found} files, {megabytes:.1f} MB, {rate:.1f} MB/s"
        if self.current:
            line += ", " + shown(self.current)
        width = max(2, shutil.get_terminal_size((80, 24)).columns) - 1
        self._write("\r\033[K" + line[:width])
        self.drawn = True

    def clear(self):
        if self.drawn:
            self._write("\r\033[K")

    @staticmethod
    def _write(text):
        try:
            os.write(2, text.encode("utf-8", "surrogateescape"))
        except OSError:
            pass  # the line is for the eye


class Stop:
    """SIGINT, SIGTERM and SIGHUP: no batch begins, the batches at hand stop
    between two files. A second one ends the driver at once."""

    def __init__(self, journal):
        self.journal = journal
        self.caught = 0
        self.full = False
        self.previous = {}
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            self.previous[number] = signal.signal(number, self._caught)

    def _caught(self, number, _frame):
        if self.caught:
            # A second signal: the driver ends at once, as the signal ends a
            # process, without waiting for the batches; their programs get
            # SIGTERM as its threads end.
            signal.signal(number, signal.SIG_DFL)
            os.kill(os.getpid(), number)
            return
        self.caught = number
        self.now()

    def now(self):
        # Every batch looks for this file before it begins and while it runs.
        try:
            with open(os.path.join(self.journal, STOP_FILE), "wb"):
                pass
        except OSError:
            pass  # the journal is gone: the run has ended

    def restore(self):
        for number, handler in self.previous.items():
            signal.signal(number, handler)


def summary(counts, not_begun, dry_run):
    text = (f"{counts['converted']} converted, {counts['unchanged']} unchanged, "
            f"{counts['skipped']} skipped, {counts['failed']} failed")
    if not_begun:
        text += f", {not_begun} not begun"
    text += " (a dry run: nothing was written)." if dry_run else "."
    return text.encode() + LINE_END


def start_client(settings):
    from distributed import Client, LocalCluster

    logging.getLogger("distributed").setLevel(logging.ERROR)
    if settings.scheduler:
        return Client(settings.scheduler), None
    cluster = LocalCluster(
        n_workers=1,
        threads_per_worker=os.cpu_count() or 1,
        processes=False,
        dashboard_address=None,
        silence_logs=logging.ERROR,
    )
    return Client(cluster), cluster


def work_directory(settings):
    if settings.work_dir:
        parent = settings.work_dir
    elif settings.scheduler:
        parent = os.getcwd()  # the one folder known to be there for every worker
    else:
        parent = None
    return os.path.abspath(tempfile.mkdtemp(prefix=".tranko-cluster-", dir=parent))


def gather(client, batches, batch_plans, progress, stop):
    """Runs the batches; gives their results by number."""
    from distributed import as_completed

    futures = [client.submit(run_batch, plan, key=f"tranko-batch-{plan['number']}-{plan['run']}",
                             pure=False) for plan in batch_plans]
    results = {}
    by_key = {future.key: n for n, future in enumerate(futures)}
    for future in as_completed(futures):
        number = by_key[future.key]
        try:
            result = future.result()
        except Exception as error:  # noqa: BLE001: whatever a worker raised
            stop.now()  # the batches at hand stop too
            raise Failure(f"batch {number} failed: {type(error).__name__}: {error}") from None
        results[number] = result
        progress.add(batches[number])
        # A full disk: the program began no later file of its batch, and no
        # later batch begins.
        if result["not_begun"] and not result["stopped"] and not stop.full:
            stop.full = True
            stop.now()
    return results


def run(settings):
    tranko = find_program(settings)
    try:
        entries, refusal, status = list_walk(tranko, settings)
    except OSError as error:
        raise Failure(f"cannot run {tranko}: {error.strerror}") from None
    if entries is None:
        sys.stdout.buffer.write(refusal)
        return status, 0
    try:
        client, cluster = start_client(settings)
    except (OSError, TimeoutError) as error:
        raise Failure(f"cannot reach the scheduler {settings.scheduler}: {error}") from None
    journal = work_directory(settings)
    try:
        threads = sum(client.nthreads().values()) or 1
        size = settings.batch or batch_size_for(len(entries), threads)
        batches = cut(entries, settings.inputs, size)
        base = [os.fsencode(tranko), *map(os.fsencode, settings.options), b"-q",
                os.fsencode(settings.jobs or "-j1")]
        run_id = os.path.basename(journal)
        batch_plans = [{"number": b.number, "run": run_id, "journal": journal, "cwd": os.getcwdb(),
                  "argv": base, "folder": b.folder, "items": b.items} for b in batches]
        progress = Progress(len(entries), not settings.quiet)
        stop = Stop(journal)
        try:
            results = gather(client, batches, batch_plans, progress, stop)
        finally:
            stop.restore()
            progress.clear()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
        shutil.rmtree(journal, ignore_errors=True)
    return assemble(settings, batches, results, stop)


def assemble(settings, batches, results, stop):
    counts = {"converted": 0, "unchanged": 0, "skipped": 0, "failed": 0}
    status, not_begun = 0, 0
    report, lines = [], []
    for batch in batches:
        result = results.get(batch.number)
        if result is None:
            not_begun += len(batch.items)
            continue
        for line in result["report"]:
            entry = json.loads(line)
            counts[entry["outcome"]] += 1
            status = max(status, entry["status"])
        report += result["report"]
        lines += result["lines"]
        not_begun += result["not_begun"]
    out = sys.stdout.buffer
    if stop.caught:
        out.write(INTERRUPTED + LINE_END)
    out.write(summary(counts, not_begun, settings.dry_run))
    out.writelines(lines)
    if settings.report is not None:
        try:
            with open(settings.report, "wb") as written:
                written.writelines(report)
        except OSError:
            out.write(f"Cannot write the report {shown(os.fsencode(settings.report))}."
                      .encode("utf-8", "surrogateescape") + LINE_END)
            status = 6
    if stop.caught:
        return 128 + stop.caught, stop.caught
    if not_begun:
        status = 6
    return status, 0


def main(argv=None):
    try:
        settings = parse(sys.argv[1:] if argv is None else argv)
        if not settings.inputs:
            raise UsageError("no file or directory to convert")
        status, caught = run(settings)
    except UsageError as error:
        print(f"tranko.cluster: {error}", file=sys.stderr)
        print(USAGE, end="", file=sys.stderr)
        return 1
    except Failure as failure:
        print(f"tranko.cluster: {failure}", file=sys.stderr)
        return 6
    sys.stdout.flush()
    if caught:
        # Ends as one run ends when it is stopped: by the signal.
        signal.signal(caught, signal.SIG_DFL)
        os.kill(os.getpid(), caught)
    return status


if __name__ == "__main__":
    sys.exit(main())
else:
    # The workers need neither this package nor its compiled module: the
    # batches' function travels by value.
    try:
        import cloudpickle

        cloudpickle.register_pickle_by_value(sys.modules[__name__])
    except (ImportError, AttributeError):
        pass
