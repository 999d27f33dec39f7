"""Real Czech and Slovak files of many kinds, for measuring the page guesser.

Source: Debian packages, fetched with `apt-get download` into the corpus's
cache directory (see corpus.py), never committed:

  hunspell-cs, hunspell-sk     spelling dictionaries with affix flags, affix rules
  mythes-cs, mythes-sk         thesauri (and the same rows as CSV tables)
  hyphen-cs, hyphen-sk         hyphenation patterns (also those of texlive-lang-czechslovak)
  festival-czech, g2p-sk       program sources: Scheme and Perl with Czech and
                               Slovak strings, and their word lists
  aptitude-doc-cs              a manual in HTML
  manpages-cs                  manual pages in troff markup
  texlive-lang-czechslovak     TeX documents
  fortunes-cs                  quotations, written here as mail with headers

Each file is read in the encoding it is in (UTF-8, else ISO 8859-2) and cut
into pieces of whole lines; a piece goes to the held-out part when the
CRC-32 of its text is divisible by 5, as the prose's documents do.
"""

import glob
import gzip
import os
import zlib

import corpus

PACKAGES = ["hunspell-cs", "hunspell-sk", "hyphen-cs", "hyphen-sk", "mythes-cs", "mythes-sk",
            "festival-czech", "g2p-sk", "aptitude-doc-cs", "manpages-cs",
            "texlive-lang-czechslovak"]

# kind: [(glob under the unpacked root, language)]
FILES = {
    "dictionary": [("usr/share/hunspell/cs_CZ.dic", "czech"),
                   ("usr/share/hunspell/sk_SK.dic", "slovak"),
                   ("usr/share/g2p_sk/Exceptions/*", "slovak")],
    "affixes": [("usr/share/hunspell/cs_CZ.aff", "czech"),
                ("usr/share/hunspell/sk_SK.aff", "slovak")],
    "thesaurus": [("usr/share/mythes/th_cs_CZ_v2.dat", "czech"),
                  ("usr/share/mythes/th_sk_SK_v2.dat", "slovak")],
    "hyphenation": [("usr/share/hyphen/hyph_cs_CZ.dic", "czech"),
                    ("usr/share/hyphen/hyph_sk_SK.dic", "slovak"),
                    ("usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/txt/hyph-cs.*",
                     "czech"),
                    ("usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/txt/hyph-sk.*",
                     "slovak")],
    "source": [("usr/share/festival/czech*.scm", "czech"),
               ("usr/share/festival/czech-lexicon.out", "czech"),
               ("usr/share/perl5/g2p_sk/*.pm", "slovak")],
    "html": [("usr/share/doc/aptitude/html/cs/*.html", "czech"),
             ("usr/share/doc/texlive-doc/texlive/texlive-cz/*.html", "czech")],
    "troff": [("usr/share/man/cs/man*/*", "czech")],
    "tex": [("usr/share/doc/texlive-doc/latex/lshort-czech/src/*.tex*", "czech"),
            ("usr/share/doc/texlive-doc/cstex/*.tex*", "czech"),
            ("usr/share/doc/texlive-doc/texlive/texlive-cz/*.tex*", "czech"),
            ("usr/share/texlive/texmf-dist/tex/generic/babel-slovak/*", "slovak"),
            ("usr/share/texlive/texmf-dist/tex/generic/babel-czech/*", "czech")],
}
KINDS = list(FILES) + ["csv", "mail"]


def root():
    return corpus.fetch(os.path.join(corpus.cache_dir(), "files"), PACKAGES)


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("iso-8859-2")


def files(kind):
    """(language, text) of each real file of a kind."""
    top = root()
    if kind == "csv":
        for language, text in files("thesaurus"):
            yield language, thesaurus_csv(text)
        return
    if kind == "mail":
        yield from mail()
        return
    for pattern, language in FILES[kind]:
        for path in sorted(glob.glob(os.path.join(top, pattern))):
            if os.path.isfile(path):
                text = read_text(path)
                if text and any(ord(c) > 127 for c in text):
                    yield language, text


def thesaurus_csv(text):
    """The thesaurus's entries as a table: word, count of meanings, synonyms."""
    rows = ["slovo;význam;synonyma\n"]
    lines = text.splitlines()[1:]
    word = None
    for line in lines:
        fields = line.split("|")
        if len(fields) == 2 and fields[1].isdigit():
            word = fields[0]
        elif word and len(fields) > 1:
            synonyms = ",".join(f for f in fields[1:] if f)
            rows.append(f'"{word}";"{fields[0]}";"{synonyms}"\n')
    return "".join(rows)


def mail():
    """The quotations as mail messages, with headers, in a mailbox."""
    for language in corpus.LANGUAGES:
        messages = []
        for n, quote in enumerate(corpus.documents(corpus.fetch(corpus.cache_dir()), language)):
            if n > 3000:
                break
            subject = quote.split("\n")[0][:40]
            messages.append(f"From citaty@example.cz Mon Jan  4 10:{n % 60:02d}:00 2021\n"
                            f"From: Citáty <citaty@example.cz>\nTo: ctenar@example.cz\n"
                            f"Subject: {subject}\nDate: Mon, 4 Jan 2021 10:{n % 60:02d}:00 +0100\n"
                            f"MIME-Version: 1.0\nContent-Type: text/plain\n"
                            f"Content-Transfer-Encoding: 8bit\n\n{quote}\n")
        yield language, "".join(messages)


def pieces(text, size):
    """The text cut into pieces of whole lines of about `size` bytes in UTF-8."""
    piece = []
    length = 0
    for line in text.splitlines(keepends=True):
        bytes_of_line = len(line.encode("utf-8"))
        if piece and length + bytes_of_line > size:
            yield "".join(piece)
            piece, length = [], 0
        piece.append(line)
        length += bytes_of_line
    if length >= size // 2:
        yield "".join(piece)


def is_held_out(piece):
    return zlib.crc32(piece.encode("utf-8")) % corpus.HELD_OUT_MODULUS == 0
