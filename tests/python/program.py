"""The built tranko program and the texts the Python tests convert with it."""

import functools
import os
import random
import subprocess

TRANKO = os.environ.get("TRANKO_BINARY", "build/release/tranko")
SOURCE_DIR = os.environ.get("TRANKO_SOURCE_DIR", ".")
BLOCK = 60000

PAGES = ["tex", "kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce", "utf8", "latex"]


def flags(options):
    """The program's arguments for the module's keyword options."""
    arguments = []
    for name, flag in [
        ("upper", "-u"),
        ("lower", "-l"),
        ("ascii", "-a"),
        ("no_preamble", "-n"),
        ("bom", "-b"),
        ("translit", "-t"),
    ]:
        if options.get(name):
            arguments.append(flag)
    if options.get("fill") is not None:
        arguments.append("--fill=" + options["fill"])
    if options.get("eol") is not None:
        arguments.append("--eol=" + options["eol"])
    return arguments


def run(arguments, data=b""):
    """The program's standard output and exit status."""
    done = subprocess.run([TRANKO, *arguments], input=data, capture_output=True, check=False)
    return done.stdout, done.returncode


def program_convert(data, from_page, to_page, **options):
    """What the program writes to standard output for this input, and its status."""
    return run([f"-i:{from_page}", f"-o:{to_page}", *flags(options), "-", "-"], data)


def prose_page3():
    """The benchmark's Czech and Slovak prose, in page 3."""
    with open(os.path.join(SOURCE_DIR, "bench", "sample.page3.txt"), "rb") as file:
        return file.read()


def sample(name):
    with open(os.path.join(SOURCE_DIR, "examples", name), "rb") as file:
        return file.read()


# Characters beyond the alphabet: quotes, a dash, signs, foreign letters, a
# no-break space, a letter with a combining mark and one beyond the BMP.
EXTRA = "„Přání“ – 5 € ± 2 °C; łódź, Straße, ŐŰ, I\u00a0a, c\u030c, 😀\r\n"


@functools.lru_cache(maxsize=None)
def text_in(page, size=2 * BLOCK + 7777, seed=1):
    """A text longer than two blocks in the page: Czech and Slovak prose, other
    characters the program writes as it can, and random bytes between them."""
    prose = sample("czech-slovak.utf8.txt") + EXTRA.encode()
    readable, _ = program_convert(prose, "utf8", page, translit=True)
    generator = random.Random(seed)
    parts = []
    length = 0
    while length < size:
        noise = bytes(generator.randrange(256) for _ in range(generator.randrange(1, 200)))
        for part in (readable, noise):
            parts.append(part)
            length += len(part)
    return b"".join(parts)[:size]
