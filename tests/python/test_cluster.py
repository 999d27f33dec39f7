"""The cluster against one run of the program: a scheduler and two workers
started with Dask's own commands on 127.0.0.1, a tree with every kind of
file an archive holds, and the same tree converted by one run of tranko.

Run with Debian's Python: /usr/bin/python3 -m pytest tests/python/test_cluster.py
(TRANKO_BINARY names the program, TRANKO_SOURCE_DIR the source tree).
"""

import glob
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")

SOURCE_DIR = os.path.abspath(os.environ.get("TRANKO_SOURCE_DIR", "."))
TRANKO = os.path.abspath(os.environ.get("TRANKO_BINARY", "build/release/tranko"))
ARCHIVE = os.path.join(SOURCE_DIR, "examples", "archive")
FILES = 3000
OPTIONS = ["-i:auto", "-o:utf8", "-r"]


def make_tree(root):
    """FILES files in 30 folders, of every kind: each page the guess finds,
    UTF-8 that stays as it is, binary and mixed files, names that are not
    UTF-8 or hold control characters, links, FIFOs, hard links, a temporary
    file a stopped run left and a few files of a few megabytes."""
    samples = {}
    for name in ("dopis.txt", "list.txt", "zapis.txt", "poznamky.txt"):
        with open(os.path.join(ARCHIVE, name), "rb") as sample:
            samples[name] = sample.read()
    kinds = [
        samples["dopis.txt"],  # Kamenicky
        samples["list.txt"],  # ISO 8859-2
        samples["zapis.txt"],  # Windows-1250
        samples["poznamky.txt"],  # UTF-8: unchanged
        b"PK\x03\x04\x00\x00binary",
        samples["dopis.txt"] + samples["list.txt"],  # mixed: cannot be guessed
        samples["list.txt"] + b"\xb0 degrees\r\n",  # a sign that is no letter
    ]
    for n in range(FILES):
        folder = os.path.join(root, f"d{n % 30:02}")
        os.makedirs(folder, exist_ok=True)
        name = f"f{n:04}.txt".encode()
        if n % 97 == 5:
            name = b"odd\xff" + name
        elif n % 89 == 7:
            name = b"line\nbreak" + name
        path = os.path.join(os.fsencode(folder), name)
        with open(path, "wb") as out:
            out.write(kinds[n % len(kinds)] * (1 + n % 5))
        os.chmod(path, 0o640 if n % 3 else 0o604)
        os.utime(path, ns=(1_600_000_000_000_000_000 + n, 1_500_000_000_123_456_789 + n))
    big = samples["list.txt"] * (3_000_000 // len(samples["list.txt"]))
    for n in range(4):
        with open(os.path.join(root, "d00", f"big{n}.txt"), "wb") as out:
            out.write(big)
    os.symlink("f0000.txt", os.path.join(root, "d00", "link.txt"))
    os.mkfifo(os.path.join(root, "d01", "fifo"))
    os.link(os.path.join(root, "d02", "f0002.txt"), os.path.join(root, "d02", "second name"))
    with open(os.path.join(root, "d03", "TRANKO.#$-.4242.7"), "wb") as out:
        out.write(b"left by a stopped run")


def snapshot(root):
    """Every entry below the root: its kind, mode and time, and its bytes or
    the target of a link."""
    seen = {}
    root = os.fsencode(root)
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            entry = [stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode)]
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as data:
                    entry += [info.st_mtime_ns, data.read()]
            elif stat.S_ISLNK(info.st_mode):
                entry.append(os.readlink(path))
            seen[os.path.relpath(path, root)] = entry
    return seen


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Cluster:
    """A scheduler and workers, each a process of its own, on 127.0.0.1."""

    def __init__(self, workers, threads):
        self.address = f"tcp://127.0.0.1:{free_port()}"
        port = self.address.rsplit(":", 1)[1]
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        self.scheduler = subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
             "--port", port, "--no-dashboard"], **quiet)
        self.workers = [
            subprocess.Popen(
                [sys.executable, "-m", "distributed.cli.dask_worker", self.address,
                 "--host", "127.0.0.1", "--nthreads", str(threads), "--no-nanny",
                 "--no-dashboard"], **quiet)
            for _ in range(workers)
        ]
        with distributed.Client(self.address, timeout=60) as client:
            client.wait_for_workers(workers, timeout=60)

    def close(self):
        for process in [*self.workers, self.scheduler]:
            if process.poll() is None:
                process.terminate()
        for process in [*self.workers, self.scheduler]:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture(scope="module")
def cluster():
    started = Cluster(workers=2, threads=2)
    yield started
    started.close()


@pytest.fixture(scope="module")
def pristine(tmp_path_factory):
    root = tmp_path_factory.mktemp("pristine")
    make_tree(str(root / "tree"))
    return root


def package_path(root):
    """A package folder with the cluster module alone: the driver needs
    neither the compiled module nor anything else of the package."""
    package = os.path.join(root, "package", "tranko")
    if os.path.isdir(package):
        return os.path.dirname(package)
    os.makedirs(package)
    open(os.path.join(package, "__init__.py"), "w").close()
    shutil.copy(os.path.join(SOURCE_DIR, "python", "tranko", "cluster.py"), package)
    return os.path.dirname(package)


def run_in(folder, argv, background=False):
    kind = subprocess.Popen if background else subprocess.run
    extra = {} if background else {"check": False}
    return kind(argv, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                stdin=subprocess.DEVNULL, **extra)


def cluster_command(root, *args):
    return ["env", f"PYTHONPATH={package_path(root)}", sys.executable, "-m", "tranko.cluster",
            "--tranko", TRANKO, *args]


def two_copies(pristine, tmp_path):
    """The tree twice, in folders of the same depth, so that the lines and the
    reports of the two runs name the same paths."""
    one, other = tmp_path / "cluster", tmp_path / "single"
    for folder in (one, other):
        folder.mkdir()
        # With its FIFO, its hard link and every time as it is.
        subprocess.run(["cp", "-a", str(pristine / "tree"), str(folder)], check=True)
    return str(one), str(other)


def expect_the_same(cluster_folder, single_folder, cluster_run, single_run, trees=("tree",)):
    assert cluster_run.returncode == single_run.returncode, cluster_run.stderr
    assert cluster_run.stdout == single_run.stdout
    assert single_run.stdout.count(b"\r\n") > 100  # the lines of the files that need them
    with open(os.path.join(cluster_folder, "report.jsonl"), "rb") as a, \
            open(os.path.join(single_folder, "report.jsonl"), "rb") as b:
        report = b.read()
        assert a.read() == report
    assert report.count(b"\n") > FILES
    for tree in trees:
        assert snapshot(os.path.join(cluster_folder, tree)) == \
            snapshot(os.path.join(single_folder, tree))


def test_in_place_on_a_scheduler_and_two_workers(cluster, pristine, tmp_path):
    one, other = two_copies(pristine, tmp_path)
    args = [*OPTIONS, "--in-place", "tree", "missing.txt", "--report=report.jsonl"]
    clustered = run_in(one, cluster_command(str(tmp_path), "--scheduler", cluster.address, *args))
    single = run_in(other, [TRANKO, *args])
    assert single.returncode == 6  # the hard link; the missing file gives 3, the mixed 2
    expect_the_same(one, other, clustered, single)
    assert not glob.glob(os.path.join(one, "tree", "d03", "TRANKO*"))


def test_in_place_while_a_worker_is_killed(pristine, tmp_path):
    started = Cluster(workers=2, threads=2)
    try:
        one, other = two_copies(pristine, tmp_path)
        journal = tmp_path / "journal"
        journal.mkdir()
        args = [*OPTIONS, "--in-place", "tree", "--report=report.jsonl"]
        clustered = run_in(
            one,
            cluster_command(str(tmp_path), "--scheduler", started.address, "--batch", "15",
                            "--work-dir", str(journal), *args),
            background=True)
        # Once a fifth of the batches have begun, one worker dies.
        deadline = time.monotonic() + 120
        while len(glob.glob(str(journal / ".tranko-cluster-*" / "batch*.out"))) < FILES / 15 / 5:
            assert clustered.poll() is None, clustered.stderr.read()
            assert time.monotonic() < deadline
            time.sleep(0.01)
        started.workers[0].send_signal(signal.SIGKILL)
        stdout, stderr = clustered.communicate(timeout=300)
        clustered.returncode = clustered.wait()
        clustered.stdout, clustered.stderr = stdout, stderr
        assert started.workers[0].wait() == -signal.SIGKILL
        single = run_in(other, [TRANKO, *args])
        expect_the_same(one, other, clustered, single)
    finally:
        started.close()


def test_into_an_output_directory_on_a_cluster_of_its_own(pristine, tmp_path):
    one, other = two_copies(pristine, tmp_path)
    # Into a byte page, with -v: refusals, warnings, and the lines of -v
    # below the files' lines.
    args = ["-i:auto", "-o:il2", "-r", "-v", "--output-dir=out", "tree", "--report=report.jsonl"]
    clustered = run_in(one, cluster_command(str(tmp_path), *args))
    single = run_in(other, [TRANKO, *args])
    expect_the_same(one, other, clustered, single, trees=("tree", "out"))


def test_what_the_program_refuses_is_refused_alike(tmp_path):
    (tmp_path / "a.txt").write_bytes(b"plain\r\n")
    for args in (["-i1", "-o2", "--output-dir=out", "a.txt", "./a.txt"],  # one place for two
                 ["-i1", "-o2", "a.txt", "a.txt", "a.txt"],  # three files want --in-place
                 ["-i9", "--in-place", "a.txt"]):
        clustered = run_in(str(tmp_path), cluster_command(str(tmp_path), *args))
        single = run_in(str(tmp_path), [TRANKO, *args])
        assert (clustered.returncode, clustered.stdout) == (single.returncode, single.stdout)
        assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("first_attempt", ["stopped", "killed with its machine"])
def test_a_batch_run_again_keeps_what_its_first_attempt_did(tmp_path, first_attempt):
    """A batch whose first attempt did two files, the second of them refused,
    and then was stopped (it wrote its lines) or killed with its machine (it
    wrote only its report): the next attempt converts no file twice (page 1
    to page 2 would change a converted file again) and runs the refused one
    again, and the batch says what one run says."""
    module = load_module(str(tmp_path))
    names = [b"a\tb.txt", b"bad.txt", b"c.txt", b"d\nd.txt"]
    for folder in ("cluster", "single"):
        (tmp_path / folder / "tree").mkdir(parents=True)
        for name in names:
            text = {b"bad.txt": b"a\xac\r\n", b"a\tb.txt": b"z\x91\xb0\r\n"}.get(
                name, b"z\x91l\x9f\r\n")  # a warning, a refusal, plain letters
            path = tmp_path / folder / "tree" / os.fsdecode(name)
            path.write_bytes(text)
            os.utime(path, ns=(1_500_000_000_000_000_000, 1_500_000_000_000_000_000))
    journal = tmp_path / "journal"
    journal.mkdir()
    # With -v where the first attempt wrote its lines: lines of their own
    # follow the refused file's line, and go with it.
    verbose = ["-v"] if first_attempt == "stopped" else []
    options = [TRANKO, "-i1", "-o2", "--in-place", "-q", "-j1", *verbose]
    with open(journal / "batch0.0.out", "wb") as out:
        subprocess.run([*options, f"--report={journal}/batch0.0.report", "--files-from=-", "tree"],
                       input=b"a\tb.txt\0bad.txt\0", stdout=out, cwd=tmp_path / "cluster",
                       check=False)
    if first_attempt != "stopped":
        (journal / "batch0.0.out").write_bytes(b"")
        with open(journal / "batch0.0.report", "ab") as report:
            report.write(b'{"path":"tree/c.txt","inp')  # cut off in the middle
    result = module.run_batch({
        "number": 0, "journal": str(journal), "cwd": os.fsencode(tmp_path / "cluster"),
        "argv": [os.fsencode(arg) for arg in options], "folder": b"tree", "items": names})
    single = subprocess.run([*options, "--report=report.jsonl", "-r", "tree"],
                            cwd=tmp_path / "single", capture_output=True, check=False)
    assert (journal / "batch0.1.out").exists()  # the second attempt
    assert b"".join(result["report"]) == (tmp_path / "single" / "report.jsonl").read_bytes()
    assert b"".join(result["lines"]) == single.stdout.split(b"\r\n", 1)[1]
    assert result["not_begun"] == 0 and b"bad.txt: failed" in b"".join(result["lines"])
    assert snapshot(tmp_path / "cluster" / "tree") == snapshot(tmp_path / "single" / "tree")


def test_the_progress_line_is_for_a_terminal_alone(tmp_path):
    (tmp_path / "tree").mkdir()
    for n in range(200):
        (tmp_path / "tree" / f"f{n:03}.txt").write_bytes(b"z\x91l\x9f\r\n")
    for quiet in (False, True):
        master, slave = os.openpty()
        argv = cluster_command(str(tmp_path), "--batch", "10", "-i1", "-o1", "--in-place", "-r",
                               "tree", *(["-q"] if quiet else []))
        process = subprocess.Popen(argv, cwd=tmp_path, stdout=subprocess.PIPE, stderr=slave,
                                   stdin=subprocess.DEVNULL)
        os.close(slave)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the other side of the terminal is closed
                break
            if not chunk:
                break
            seen += chunk
        os.close(master)
        assert process.stdout.read() == b"0 converted, 200 unchanged, 0 skipped, 0 failed.\r\n"
        assert process.wait() == 0
        if quiet:
            assert b" files, " not in seen
        else:
            # Drawn, then cleared.
            assert b"/200 files, " in seen and seen.endswith(b"\r\033[K"), seen


def stand_in(folder, body):
    """A program that walks as tranko does and does BODY, a shell script, in
    place of converting a batch."""
    path = os.path.join(folder, "stand-in")
    with open(path, "w") as script:
        script.write("#!/bin/sh\n"
                     f'for a in "$@"; do [ "$a" = --list-files ] && exec "{TRANKO}" "$@"; done\n'
                     f"{body}\n")
    os.chmod(path, 0o755)
    return path


def load_module(root):
    sys.path.insert(0, package_path(root))
    try:
        from tranko import cluster as module
    finally:
        sys.path.pop(0)
    return module


@pytest.mark.parametrize("body, error", [
    # Ends before it reads the names: the names fill the pipe and meet a
    # closed one.
    ("echo 'Cannot write the report.'; exit 6",
     "ended with status 6 and no summary: Cannot write the report."),
    ("echo 'Cannot start a thread.' >&2; exit 6",
     "ended with status 6 and no summary: Cannot start a thread."),
    ("kill -SEGV $$", "was killed by SIGSEGV"),
    ("kill -TERM $$", "was killed by SIGTERM"),
])
def test_a_batch_whose_program_fails_fails_and_is_reaped(tmp_path, body, error):
    module = load_module(str(tmp_path))
    program = stand_in(str(tmp_path), f"echo $$ > {tmp_path}/pid; {body}")
    (tmp_path / "journal").mkdir()
    names = [b"f%06d.txt" % n for n in range(20000)]  # more than a pipe holds
    with pytest.raises(RuntimeError, match=error):
        module.run_batch({
            "number": 0, "journal": str(tmp_path / "journal"), "cwd": os.fsencode(tmp_path),
            "argv": [os.fsencode(program)], "folder": b"tree", "items": names})
    with pytest.raises(ChildProcessError):
        os.waitpid(int((tmp_path / "pid").read_text()), os.WNOHANG)  # reaped already


def test_the_run_fails_with_one_line_naming_the_batch(tmp_path):
    (tmp_path / "tree").mkdir()
    for n in range(40):
        (tmp_path / "tree" / f"f{n:02}.txt").write_bytes(b"z\x91l\x9f\r\n")
    program = stand_in(str(tmp_path), "exit 6")
    done = subprocess.run(
        ["env", f"PYTHONPATH={package_path(str(tmp_path))}", sys.executable, "-m",
         "tranko.cluster", "--tranko", program, "--batch", "20", "-i1", "-o2", "--in-place",
         "-r", "tree"], cwd=tmp_path, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    assert done.returncode == 6
    # Dask may warn of a port in use; the driver says one line.
    said = [line for line in done.stderr.decode().splitlines() if line.startswith("tranko.")]
    assert len(said) == 1 and said[0].startswith("tranko.cluster: batch "), done.stderr
    assert said[0].endswith("ended with status 6 and no summary")


def test_a_second_signal_ends_the_driver_at_once(tmp_path):
    """The first SIGTERM asks the batches to stop; a program that does not
    keeps the driver waiting, until a second SIGTERM ends it."""
    (tmp_path / "tree").mkdir()
    (tmp_path / "tree" / "a.txt").write_bytes(b"z\x91l\x9f\r\n")
    started = tmp_path / "started"
    program = stand_in(str(tmp_path), f"trap '' TERM; : > {started}; sleep 20")
    driver = subprocess.Popen(
        ["env", f"PYTHONPATH={package_path(str(tmp_path))}", sys.executable, "-m",
         "tranko.cluster", "--tranko", program, "-i1", "-o2", "--in-place", "-r", "tree"],
        cwd=tmp_path, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 120
        while not started.exists():
            assert driver.poll() is None and time.monotonic() < deadline
            time.sleep(0.05)
        driver.send_signal(signal.SIGTERM)
        with pytest.raises(subprocess.TimeoutExpired):
            driver.wait(timeout=1)  # it waits for the batch
        driver.send_signal(signal.SIGTERM)
        assert driver.wait(timeout=10) == -signal.SIGTERM
    finally:
        if driver.poll() is None:
            driver.kill()
            driver.wait()
