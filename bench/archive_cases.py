"""The archive cases of bench/run (--archive): a tree of 20 000 small files in
mixed pages converted with one run of tranko, with -j1, with a shell loop
that starts tranko once per file, and with enconv (from enca) the same way
where it is installed; and eight files of 100 MiB with -j8 against -j1. Then
the same tree on a cluster (cluster_cases.py).

Every command works on a fresh copy of the same tree, made before its clock
starts. Prints the median wall time of each, the ratios, and the peak memory
of the runs of tranko.
"""

import os
import random
import shutil
import statistics
import subprocess
import time

FILES = 20000
DIRECTORIES = 200
BIG_FILES = 8
BIG_SIZE = 100 * 1024 * 1024
# Pages a rescued archive holds side by side, as Python names them.
PAGES = [("ISO-8859-2", "il2"), ("CP1250", "cp1250"), ("CP852", "pc2"), ("UTF-8", "utf8")]


def _paragraphs(sample):
    with open(sample, "rb") as text:
        return [p for p in text.read().decode("iso-8859-2").split("\r\n\r\n") if p.strip()]


def make_tree(root, sample):
    """20 000 files of 1 to 20 KB, each a run of paragraphs in one page."""
    paragraphs = _paragraphs(sample)
    draw = random.Random(2026)
    for d in range(DIRECTORIES):
        folder = os.path.join(root, f"d{d:03}")
        os.makedirs(folder)
        for f in range(FILES // DIRECTORIES):
            codec = PAGES[(d + f) % len(PAGES)][0]
            size = draw.randint(1000, 20000)
            start = draw.randrange(len(paragraphs))
            text = ""
            i = start
            while len(text) < size:
                text += paragraphs[i % len(paragraphs)] + "\r\n\r\n"
                i += 1
            with open(os.path.join(folder, f"f{f:03}.txt"), "wb") as out:
                out.write(text.encode(codec, errors="replace"))


def make_big_files(root, sample):
    paragraphs = _paragraphs(sample)
    chunk = ("\r\n\r\n".join(paragraphs) + "\r\n\r\n").encode("iso-8859-2")
    os.makedirs(root)
    for n in range(BIG_FILES):
        with open(os.path.join(root, f"big{n}.txt"), "wb") as out:
            written = 0
            while written < BIG_SIZE:
                out.write(chunk)
                written += len(chunk)


def _timed(argv, env, gnu_time):
    """Wall seconds and peak resident KiB (GNU time, where it is installed)."""
    report = None
    if gnu_time:
        report = os.path.join(os.path.dirname(env["BENCH_TREE"]), "archive-time")
        argv = [gnu_time, "-v", "-o", report, *argv]
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=False)
    elapsed = time.perf_counter() - start
    rss = None
    if report:
        with open(report, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if "Maximum resident set size" in line:
                    rss = int(line.rsplit(":", 1)[1])
    return elapsed, rss


def run_archive_cases(tranko, workdir, runs, gnu_time, env):
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.page3.txt")
    pristine = os.path.join(workdir, "archive-pristine")
    tree = os.path.join(workdir, "archive-tree")
    big_pristine = os.path.join(workdir, "archive-big-pristine")
    big = os.path.join(workdir, "archive-big")
    print(f"Writing {FILES} small files in {DIRECTORIES} directories and "
          f"{BIG_FILES} files of {BIG_SIZE // (1024 * 1024)} MiB ...", flush=True)
    make_tree(pristine, sample)
    make_big_files(big_pristine, sample)
    env = dict(env, BENCH_TREE=tree)

    loop = f"find {tree} -type f -exec {tranko} -i:auto -o:utf8 {{}} \\;"
    cases = [
        ("tree", "tranko -r -i:auto -o:utf8 --in-place",
         [tranko, "-r", "-i:auto", "-o:utf8", "--in-place", "-q", tree], pristine, tree, runs),
        ("tree", "tranko ... -j1",
         [tranko, "-r", "-i:auto", "-o:utf8", "--in-place", "-q", "-j1", tree], pristine, tree,
         runs),
        ("tree", "shell loop of tranko", ["sh", "-c", loop], pristine, tree, 1),
    ]
    if shutil.which("enconv"):
        enconv = f"find {tree} -type f -exec enconv -L czech -x UTF-8 {{}} \\;"
        cases.append(("tree", "shell loop of enconv", ["sh", "-c", enconv], pristine, tree, 1))
    cases += [
        ("8 x 100 MiB", "tranko -j8",
         [tranko, "-i3", "-o:utf8", "--in-place", "-q", "-j8", "-r", big], big_pristine, big, runs),
        ("8 x 100 MiB", "tranko -j1",
         [tranko, "-i3", "-o:utf8", "--in-place", "-q", "-j1", "-r", big], big_pristine, big, runs),
    ]
    results = {}
    for group, label, argv, source, target, times in cases:
        walls, peaks = [], []
        for _ in range(times):
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(source, target, symlinks=True)
            wall, rss = _timed(argv, env, gnu_time)
            walls.append(wall)
            if rss:
                peaks.append(rss)
        results[label] = (group, statistics.median(walls), max(peaks) if peaks else None, times)
    shutil.rmtree(target, ignore_errors=True)

    print()
    print(f"{'case':<12} {'command':<40} {'median s':>9} {'runs':>5} {'peak RSS':>10}")
    for label, (group, wall, peak, times) in results.items():
        memory = f"{peak / 1024:.1f} MiB" if peak else "-"
        print(f"{group:<12} {label:<40} {wall:9.2f} {times:5} {memory:>10}")
    one = results["tranko -r -i:auto -o:utf8 --in-place"][1]
    single = results["tranko ... -j1"][1]
    shell = results["shell loop of tranko"][1]
    print()
    print(f"shell loop / tranko: {shell / one:.1f} (goal: at least 10); "
          f"shell loop / tranko -j1: {shell / single:.1f} (goal: at least 2)")
    if "shell loop of enconv" in results:
        print(f"enconv loop / tranko: {results['shell loop of enconv'][1] / one:.1f}")
    j8, j1 = results["tranko -j8"][1], results["tranko -j1"][1]
    print(f"8 x 100 MiB, -j1 / -j8: {j1 / j8:.1f} (goal: at least 4 on 8 or more processors; "
          f"this machine has {os.cpu_count()})")
    peak8 = results["tranko -j8"][2]
    if peak8:
        print(f"peak memory with 8 jobs: {peak8 / 1024:.1f} MiB (goal: under 16 MiB)")
    shutil.rmtree(big_pristine, ignore_errors=True)
    from cluster_cases import run_cluster_case

    run_cluster_case(tranko, workdir, runs, env, pristine)
    shutil.rmtree(pristine, ignore_errors=True)
