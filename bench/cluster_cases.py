"""The cluster case of bench/run (--archive and --cluster): the tree of 20 000
small files of the archive cases, converted in place by one run of tranko,
by one run with as many jobs as the cluster has threads, and by
tranko.cluster on a scheduler and three workers of two threads each, every
one a process of its own on 127.0.0.1, started once before the clocks (as a
cluster is up before it is used). Prints the median wall times and
the ratios: to the one run, which the goal is set against, and to the run
with the cluster's threads, the engine's own cost.

The cluster's processes run Debian's Python (/usr/bin/python3, with
python3-distributed); the case is left out where it cannot import Dask.
"""

import os
import shutil
import socket
import statistics
import subprocess
import time

PYTHON = "/usr/bin/python3"
WORKERS = 3
THREADS = 2
GOAL = 3.0
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _start_cluster(env):
    address = f"tcp://127.0.0.1:{_free_port()}"
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "env": env}
    processes = [subprocess.Popen(
        [PYTHON, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
         "--port", address.rsplit(":", 1)[1], "--no-dashboard"], **quiet)]
    processes += [subprocess.Popen(
        [PYTHON, "-m", "distributed.cli.dask_worker", address, "--host", "127.0.0.1",
         "--nthreads", str(THREADS), "--no-nanny", "--no-dashboard"], **quiet)
        for _ in range(WORKERS)]
    wait = (f"from distributed import Client; Client('{address}', timeout=60)"
            f".wait_for_workers({WORKERS}, timeout=60)")
    subprocess.run([PYTHON, "-c", wait], check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return address, processes


def _package(workdir):
    """The cluster module alone in a package folder of its own: the driver
    needs nothing else of the package."""
    package = os.path.join(workdir, "cluster-package", "tranko")
    os.makedirs(package, exist_ok=True)
    open(os.path.join(package, "__init__.py"), "w").close()
    shutil.copy(os.path.join(REPOSITORY, "python", "tranko", "cluster.py"), package)
    return os.path.dirname(package)


def _timed(argv, env):
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                          check=False)
    return time.perf_counter() - start, done.returncode


def run_cluster_case(tranko, workdir, runs, env, pristine=None):
    probe = subprocess.run([PYTHON, "-c", "import distributed"], capture_output=True, check=False)
    if probe.returncode != 0:
        print(f"\nNo cluster case: {PYTHON} cannot import distributed (python3-distributed).")
        return
    if pristine is None:
        from archive_cases import make_tree

        pristine = os.path.join(workdir, "cluster-pristine")
        print("Writing 20000 small files for the cluster case ...", flush=True)
        make_tree(pristine, os.path.join(REPOSITORY, "bench", "sample.page3.txt"))
    tree = os.path.join(workdir, "cluster-tree")
    options = ["-r", "-i:auto", "-o:utf8", "--in-place", "-q", tree]
    cluster_env = dict(env, PYTHONPATH=_package(workdir))
    print(f"Starting a scheduler and {WORKERS} workers of {THREADS} threads on 127.0.0.1 ...",
          flush=True)
    address, processes = _start_cluster(cluster_env)
    commands = {
        "tranko -r (one run)": [tranko, *options],
        f"tranko -r -j{WORKERS * THREADS} (the cluster's threads)": [
            tranko, *options, f"-j{WORKERS * THREADS}"],
        f"tranko.cluster, {WORKERS} x {THREADS} threads": [
            PYTHON, "-m", "tranko.cluster", "--scheduler", address, "--tranko", tranko,
            "--work-dir", workdir, *options],
    }
    walls = {label: [] for label in commands}
    statuses = {label: set() for label in commands}
    try:
        for _ in range(runs):
            for label, argv in commands.items():
                shutil.rmtree(tree, ignore_errors=True)
                shutil.copytree(pristine, tree, symlinks=True)
                wall, status = _timed(argv, cluster_env)
                walls[label].append(wall)
                statuses[label].add(status)
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            process.wait()
        shutil.rmtree(tree, ignore_errors=True)
    print()
    print(f"{'20000 small files, in place':<44} {'median s':>9} {'runs':>5} {'status':>7}")
    for label in commands:
        status = ",".join(map(str, sorted(statuses[label])))
        print(f"{label:<44} {statistics.median(walls[label]):9.2f} {runs:5} {status:>7}")
    one, same_threads, cluster = (statistics.median(w) for w in walls.values())
    print(f"cluster / one run: {cluster / one:.2f} (goal: at most {GOAL:.0f}; this machine has "
          f"{os.cpu_count()} processors, the one run uses them all)")
    print(f"cluster / one run with its {WORKERS * THREADS} threads: {cluster / same_threads:.2f} "
          "(the engine's own cost)")
