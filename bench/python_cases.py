#!/usr/bin/python3
"""The Python cases of bench/run (--python), run by Debian's python3 with the
built package on PYTHONPATH.

tranko.convert of a 100 MiB text in page 3 into page 2 and into UTF-8,
against the program on the same conversion between two files in a tmpfs
folder: the module's time is the call alone, its input already in memory
and its output left there; the program's is the whole run, reading and
writing the files. Then four threads, each converting an input of its own,
against one thread converting the four in turn, on four processors.

Prints the median wall times, the ratios and the goals.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_cases.py TRANKO DIR RUNS
"""

import os
import resource
import statistics
import subprocess
import sys
import threading
import time

import tranko

MIB = 1024 * 1024
SIZE = 100 * MIB
THREAD_INPUT = 50 * MIB
CALL_GOAL = 1.2  # tranko.convert within this multiple of the program's time
THREADS_GOAL = 3.0  # four threads at least this many times one thread's speed

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.page3.txt")


def text(size):
    with open(SAMPLE, "rb") as file:
        sample = file.read()
    return (sample * (size // len(sample) + 1))[:size]


def median_time(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    program, folder, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = text(SIZE)
    source = os.path.join(folder, "python-big.page3")
    target = os.path.join(folder, "python-big.out")
    with open(source, "wb") as file:
        file.write(data)
    print(f"\nPython module ({tranko.__file__}), {SIZE // MIB} MiB in page 3, median of {runs}:")
    print(
        f"  {'conversion':<14} {'program s':>10} {'(user s)':>9} {'convert() s':>12}"
        f" {'ratio':>7}   goal"
    )
    failed = False
    try:
        for page in ("2", "utf8"):
            command = [program, "-i3", f"-o:{page}", source, target]

            user_times = []

            def run_program():
                before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
                subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
                user_times.append(resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before)

            program_time = median_time(run_program, runs)
            program_user = statistics.median(user_times)
            with open(target, "rb") as file:
                expected = file.read()
            results = [None]  # the last result only, as a caller that uses each in turn

            def call():
                results[0] = None
                results[0] = tranko.convert(data, 3, page)

            module_time = median_time(call, runs)
            if results[0].data != expected:
                print(f"  -i3 -o:{page}: tranko.convert differs from the program")
                failed = True
            results.clear()
            ratio = module_time / program_time
            mark = "" if ratio <= CALL_GOAL else "  [missed]"
            print(
                f"  -i3 -o:{page:<9} {program_time:>10.3f} {program_user:>9.3f}"
                f" {module_time:>12.3f} {ratio:>7.2f}   <= {CALL_GOAL}{mark}"
            )
    finally:
        for path in (source, target):
            if os.path.exists(path):
                os.remove(path)
    del data

    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 4:
        print(f"\nThreads: not measured, {len(allowed)} processors allowed (4 needed).")
        return 1 if failed else 0
    chosen = idlest(allowed, 4)
    os.sched_setaffinity(0, chosen)
    inputs = [text(THREAD_INPUT)[i:] for i in range(4)]

    def one_thread():
        for given in inputs:
            tranko.convert(given, 3, "utf8")

    def four_threads():
        threads = [threading.Thread(target=tranko.convert, args=(given, 3, "utf8")) for given in inputs]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

    def four_processes():
        """What the machine gives four workers that share nothing, the bound
        the threads are measured against: the time from a start signal to
        the end of four processes forked before it."""
        start_reading, start_writing = os.pipe()
        children = []
        for given in inputs:
            child = os.fork()
            if child == 0:
                os.read(start_reading, 1)
                tranko.convert(given, 3, "utf8")
                os._exit(0)
            children.append(child)
        time.sleep(0.1)
        began = time.perf_counter()
        os.write(start_writing, b"x" * len(children))
        for child in children:
            os.waitpid(child, 0)
        os.close(start_reading)
        os.close(start_writing)
        return time.perf_counter() - began

    alone = median_time(one_thread, runs)
    together = median_time(four_threads, runs)
    apart = statistics.median(four_processes() for _ in range(runs))
    speedup = alone / together
    mark = "" if speedup >= THREADS_GOAL else "  [missed]"
    print(
        f"\nThreads on processors {chosen} (the least busy), four inputs of"
        f" {THREAD_INPUT // MIB} MiB, -i3 -o:utf8, median of {runs}:"
    )
    print(
        f"  one thread, in turn: {alone:.3f} s   four threads: {together:.3f} s"
        f"   four processes: {apart:.3f} s"
    )
    print(
        f"  speed-up {speedup:.2f}   goal >= {THREADS_GOAL}{mark}"
        f"   (four processes: {alone / apart:.2f})"
    )
    return 1 if failed else 0


def busy_times(processors):
    """The time each processor has spent busy so far, from /proc/stat."""
    busy = {}
    with open("/proc/stat") as stat:
        for line in stat:
            name, *fields = line.split()
            if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in processors:
                ticks = list(map(int, fields))
                busy[int(name[3:])] = sum(ticks) - ticks[3] - ticks[4]  # less idle and iowait
    return busy


def idlest(processors, count):
    """The processors least busy over half a second, on a machine others share."""
    before = busy_times(processors)
    time.sleep(0.5)
    after = busy_times(processors)
    return sorted(sorted(processors, key=lambda p: after.get(p, 0) - before.get(p, 0))[:count])


if __name__ == "__main__":
    sys.exit(main())
