"""The package installed with pip into a virtual environment, offline."""

import os
import shutil
import subprocess
import sys

import pytest

from program import SOURCE_DIR


def test_pip_installs_a_self_contained_package(tmp_path):
    library = os.environ.get("TRANKO_STATIC_LIBRARY")
    if not library:
        pytest.skip("TRANKO_STATIC_LIBRARY names no built libtranko.a")
    try:
        import ensurepip  # noqa: F401
    except ImportError:
        pytest.skip("no virtual environments with pip here (python3-venv)")
    # A copy of the folder, so that the build leaves the sources as they are.
    folder = tmp_path / "python"
    shutil.copytree(os.path.join(SOURCE_DIR, "python"), folder, ignore=shutil.ignore_patterns("build", "*.egg-info"))
    environment = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(environment)], check=True)
    python = str(environment / "bin" / "python")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(TRANKO_SOURCE_DIR=SOURCE_DIR, TRANKO_STATIC_LIBRARY=library, PIP_NO_INDEX="1")
    subprocess.run(
        [python, "-m", "pip", "install", "-q", "--no-build-isolation", str(folder)],
        check=True,
        env=env,
        cwd=tmp_path,
    )
    script = (
        "import tranko, sys; "
        "assert tranko.convert(b'\\x80', 1, 'utf8').data == b'\\xc4\\x8c'; "
        "assert b'\\x80'.decode('kamenicky') == '\\u010c'; "
        "print(tranko._tranko.__file__)"
    )
    module = subprocess.run([python, "-c", script], check=True, env=env, cwd=tmp_path, capture_output=True)
    path = module.stdout.decode().strip()
    assert path.startswith(str(environment))
    linked = subprocess.run(["ldd", path], capture_output=True, check=True).stdout.decode()
    assert "libtranko" not in linked
