"""Builds tranko's Python package: the module over the C interface, linked with
the static engine, and the Python files of tranko/.

The engine comes from the repository this folder lies in (or TRANKO_SOURCE_DIR), built with CMake
into the build folder (or taken from TRANKO_STATIC_LIBRARY, a libtranko.a
already built), so that the module needs no libtranko.so when it runs.
Nothing is downloaded: pip install --no-build-isolation ./python
"""

import os
import re
import subprocess

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
# The repository's root: the folder above this one, or TRANKO_SOURCE_DIR for
# a copy of this folder made elsewhere.
REPOSITORY = os.environ.get("TRANKO_SOURCE_DIR") or os.path.dirname(HERE)


def version():
    with open(os.path.join(REPOSITORY, "CMakeLists.txt"), encoding="utf-8") as file:
        found = re.search(r"project\(tranko VERSION ([0-9.]+)", file.read())
    if not found:
        raise RuntimeError("CMakeLists.txt names no version of tranko")
    return found.group(1)


class BuildWithEngine(build_ext):
    def run(self):
        library = os.environ.get("TRANKO_STATIC_LIBRARY") or self.build_engine()
        for extension in self.extensions:
            extension.extra_objects = [os.path.abspath(library)]
        super().run()

    def build_engine(self):
        folder = os.path.abspath(os.path.join(self.build_temp, "engine"))
        subprocess.check_call(
            [
                "cmake",
                "-S",
                REPOSITORY,
                "-B",
                folder,
                "-DCMAKE_BUILD_TYPE=Release",
                "-DBUILD_TESTING=OFF",
                "-DTRANKO_BENCH=OFF",
                "-DTRANKO_PYTHON_MODULE=OFF",
            ]
        )
        jobs = str(min(4, os.cpu_count() or 1))
        subprocess.check_call(["cmake", "--build", folder, "--target", "tranko_static", "-j", jobs])
        return os.path.join(folder, "libtranko.a")


setup(
    version=version(),
    packages=["tranko"],
    ext_modules=[
        Extension(
            "tranko._tranko",
            sources=["src/tranko_module.c"],
            include_dirs=[os.path.join(REPOSITORY, "src", "api")],
            libraries=["stdc++", "m"],
            extra_compile_args=["-std=c11", "-fvisibility=hidden"],
            extra_link_args=["-Wl,--version-script=" + os.path.join(HERE, "module.map")],
        )
    ],
    cmdclass={"build_ext": BuildWithEngine},
)
