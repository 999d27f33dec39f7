"""Inputs that are no Czech or Slovak text, for the measurement: text in other
languages, random bytes and files of binary formats.

The text comes from the messages of a Debian package, fetched with
`apt-get download` like the corpus (see corpus.py):

  coreutils   the GNU core utilities; their messages in English and their
              German, French, Polish and Hungarian translations (gettext
              catalogues).  Licence: GPL-3+.

Each message is one document; printf directives are left as they are, as
they stand in the text of any message catalogue.
"""

import bz2
import gzip
import io
import lzma
import os
import random
import struct
import zipfile
import zlib

import corpus

PACKAGES = ["coreutils"]
LANGUAGES = {"en": "English", "de": "German", "fr": "French", "pl": "Polish", "hu": "Hungarian"}
# The pages such text is found in, by Python's codec names.
ENCODINGS = ["latin-1", "iso8859-2", "cp1250", "cp1252", "utf-8"]


def documents(language):
    root = corpus.fetch(os.path.join(corpus.cache_dir(), "foreign"), PACKAGES)
    # English is the original text of any of the catalogues.
    code = "de" if language == "en" else language
    path = os.path.join(root, f"usr/share/locale/{code}/LC_MESSAGES/coreutils.mo")
    seen = set()
    for text in corpus.mo_translations(path, originals=language == "en"):
        text = text.strip()
        if text and text not in seen and any(c.isalpha() for c in text):
            seen.add(text)
            yield text + "\n"


def random_bytes(rng, size, low):
    return bytes(rng.randrange(low, 256) for _ in range(size))


def binary_files(rng, text, executable):
    """Files of well-known binary formats, made here: name and bytes."""
    data = text.encode("utf-8")
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("text.txt", data)
    rows = bytes(rng.randrange(256) for _ in range(3 * 16 * 16 + 16))
    png = b"\x89PNG\r\n\x1a\n"
    for kind, body in [(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)),
                       (b"IDAT", zlib.compress(rows)), (b"IEND", b"")]:
        png += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    entropy = bytes(rng.randrange(256) for _ in range(2000))
    jpeg = (b"\xff\xd8\xff\xe0" + struct.pack(">H", 16) + b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
            + b"\xff\xda" + struct.pack(">H", 8) + b"\x01\x01\0\0\x3f\0" + entropy + b"\xff\xd9")
    stream = zlib.compress(data)
    pdf = (b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Length " + str(len(stream)).encode()
           + b" /Filter /FlateDecode >>\nstream\n" + stream + b"\nendstream\nendobj\ntrailer\n<< >>\n%%EOF\n")
    gif = (b"GIF89a" + struct.pack("<HH", 16, 16) + b"\x80\0\0" + bytes(6)
           + b"," + bytes(4) + struct.pack("<HH", 16, 16) + b"\0\x08" + entropy[:200] + b"\0;")
    return [
        ("gzip", gzip.compress(data)),
        ("zip", packed.getvalue()),
        ("bzip2", bz2.compress(data)),
        ("xz", lzma.compress(data)),
        ("pdf", pdf),
        ("png", png),
        ("jpeg", jpeg),
        ("gif", gif),
        ("elf", executable),
    ]
