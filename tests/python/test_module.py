"""tranko.guess, tranko.pages and tranko.version against the program."""

import os
import random

import tranko
from program import BLOCK, program_convert, prose_page3, run, text_in


def test_guess_is_what_the_program_prints(tmp_path):
    prose = prose_page3()
    generator = random.Random(3)
    cases = {
        "empty": b"",
        "ascii": b"plain\r\n" * 100,
        "binary": bytes(generator.randrange(256) for _ in range(5000)),
        "noise": text_in("utf8", 2 * BLOCK),
        "long": program_convert(prose, "il2", "kam")[0] * 4,
    }
    for page in ["kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce", "utf8", "tex"]:
        cases[page] = program_convert(prose, "il2", page)[0]
        cases[page + "-short"] = cases[page][:300]
    for name, data in cases.items():
        path = tmp_path / name
        path.write_bytes(data)
        out, _ = run(["--guess", str(path)])
        assert out.decode().rstrip("\n").rsplit(": ", 1)[1] == tranko.guess(data), name
        assert tranko.guess(bytearray(data)) == tranko.guess(memoryview(data))


def test_pages_as_the_help_lists_them():
    help_text = run(["--help"])[0].decode()
    listed = help_text.split("Coding pages:\r\n", 1)[1].split("\r\n\r\n", 1)[0].split("\r\n")
    assert len(listed) == len(tranko.pages)
    for line, page in zip(listed, tranko.pages):
        number = line[:5].strip()
        assert page.number == (int(number) if number else None)
        assert page.title == line[5:30].strip()
        assert ", ".join(page.names) == line[30:]


def test_version_is_the_programs():
    assert run(["--version"])[0] == f"tranko {tranko.version}\r\n".encode()


def test_the_package_imports_nothing_heavy():
    # A fresh interpreter: importing tranko loads only the standard library.
    import subprocess
    import sys

    listed = subprocess.run(
        [sys.executable, "-c", "import sys, tranko; print(' '.join(sys.modules))"],
        capture_output=True,
        check=True,
        env=dict(os.environ),
    ).stdout.split()
    assert b"dask" not in listed and b"distributed" not in listed and b"tranko.cluster" not in listed
