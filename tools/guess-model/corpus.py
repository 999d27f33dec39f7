"""The Czech and Slovak text that the page guesser learns from and is measured on.

Source: three Debian packages, fetched with `apt-get download` (no root needed):

  fortunes-cs          Czech and Slovak quotations and sayings for fortune,
                       by Zdenek Pytela and contributors.  Licence: GPL-3+.
  libreoffice-l10n-cs  the Czech and Slovak translations of LibreOffice's
  libreoffice-l10n-sk  user interface (gettext catalogues).  Licence: MPL-2.0.

Each quotation and each translated message is one document.  A document goes
to the held-out part when the CRC-32 of its text is divisible by 5, so the
split is the same on every machine and for every version of the packages;
the guesser's statistics come from the other part only.

The guesser also tells text in other languages from Czech and Slovak, by
the words that hold letters above ASCII.  Its statistics of those languages
come from the same kind of text: the English originals of the catalogues
above, and the German, French, Polish and Hungarian translations of
LibreOffice (libreoffice-l10n-de, -fr, -pl, -hu; MPL-2.0), all of it.

Nothing of the corpus is committed: it is fetched into a cache directory
(default ~/.cache/tranko-corpus) the first time a script needs it.
"""

import glob
import os
import struct
import subprocess
import tempfile
import zlib

PACKAGES = ["fortunes-cs", "libreoffice-l10n-cs", "libreoffice-l10n-sk"]
LANGUAGES = ["czech", "slovak"]
HELD_OUT_MODULUS = 5
# Other languages, by the code of their LibreOffice catalogues; English is the
# catalogues' original text.
OTHER_LANGUAGES = {"english": None, "german": "de", "french": "fr", "polish": "pl",
                   "hungarian": "hu"}
OTHER_PACKAGES = [f"libreoffice-l10n-{code}" for code in OTHER_LANGUAGES.values() if code]


def cache_dir():
    return os.environ.get("TRANKO_CORPUS_DIR",
                          os.path.join(os.path.expanduser("~"), ".cache", "tranko-corpus"))


def fetch(directory, packages=PACKAGES):
    """Downloads and unpacks the packages into directory/root, once."""
    root = os.path.join(directory, "root")
    if os.path.isdir(root):
        return root
    os.makedirs(directory, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=directory) as scratch:
        subprocess.run(["apt-get", "download"] + packages, cwd=scratch, check=True,
                       stdout=subprocess.DEVNULL)
        unpacked = os.path.join(scratch, "root")
        versions = []
        for deb in sorted(glob.glob(os.path.join(scratch, "*.deb"))):
            subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
            fields = subprocess.run(["dpkg-deb", "-f", deb, "Package", "Version"], check=True,
                                    capture_output=True, text=True).stdout.split()
            versions.append(" ".join(value for value in fields if not value.endswith(":")))
        with open(os.path.join(unpacked, "VERSIONS"), "w") as f:
            f.write("\n".join(versions) + "\n")
        os.rename(unpacked, root)
    return root


def other_root():
    return fetch(os.path.join(cache_dir(), "languages"), OTHER_PACKAGES)


def versions():
    """The packages of the corpus, "name version" each."""
    lines = []
    for root in (fetch(cache_dir()), other_root()):
        with open(os.path.join(root, "VERSIONS")) as f:
            lines += [line.strip() for line in f if line.strip()]
    return lines


def mo_translations(path, originals=False):
    """The translated strings of a gettext .mo catalogue, or its original ones."""
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, sources, translations = struct.unpack(order + "4I", data[4:20])
    table = sources if originals else translations
    for i in range(1, count):  # entry 0 is the catalogue's header
        length, offset = struct.unpack(order + "2I", data[table + 8 * i:table + 8 * i + 8])
        for text in data[offset:offset + length].split(b"\0"):  # plural forms
            # An original may begin with its context, ended by EOT.
            yield text.decode("utf-8", errors="replace").rpartition("\x04")[2]


def fortunes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for quote in f.read().split("\n%\n"):
            if quote.strip():
                yield quote.strip("\n%") + "\n"


def clean_message(text):
    # "~" marks the accelerator key of a menu entry, "▸" the steps of a menu path.
    return text.replace("~", "").replace("▸", ">").strip()


def catalogue_messages(root, code, originals=False):
    seen = set()
    pattern = os.path.join(root, f"usr/lib/libreoffice/program/resource/{code}/LC_MESSAGES/*.mo")
    for path in sorted(glob.glob(pattern)):
        for text in mo_translations(path, originals):
            text = clean_message(text)
            if text and text not in seen and any(c.isalpha() for c in text):
                seen.add(text)
                yield text + "\n"


def documents(root, language):
    games = os.path.join(root, "usr/share/games/fortunes/cs")
    slovak_quotes = {"klasik-sk"}
    for path in sorted(glob.glob(os.path.join(games, "*"))):
        name = os.path.basename(path)
        if "." in name or os.path.islink(path):
            continue
        if (name in slovak_quotes) == (language == "slovak"):
            yield from fortunes(path)
    yield from catalogue_messages(root, "cs" if language == "czech" else "sk")


def is_held_out(document):
    return zlib.crc32(document.encode("utf-8")) % HELD_OUT_MODULUS == 0


def part(language, held_out):
    """The documents of one language, of the held-out part or of the rest."""
    root = fetch(cache_dir())
    return [d for d in documents(root, language) if is_held_out(d) == held_out]


def other_documents(language):
    """The documents of a language other than Czech and Slovak."""
    code = OTHER_LANGUAGES[language]
    if code is None:
        return list(catalogue_messages(fetch(cache_dir()), "cs", originals=True))
    return list(catalogue_messages(other_root(), code))
