"""The codecs that importing tranko adds, against the program byte by byte."""

import codecs
import io
import unicodedata

import pytest

import tranko  # noqa: F401  (registers the codecs)
from program import prose_page3, run

# Each page that Python knows by none of its names, with every name.
CODEC_PAGES = {
    "kam": ["kam", "kamenicky", "keybcs2"],
    "koi8": ["koi8", "koi8-cs"],
    "pc2alt": ["pc2alt"],
    "cork": ["cork", "t1"],
    "macce": ["macce", "mac-centraleurope"],
}
SURROGATES = range(0xD800, 0xE000)
EVERY_CHARACTER = [c for c in range(0x110000) if c not in SURROGATES and c != 0x0A]


def test_exactly_the_pages_python_lacks_are_codecs():
    for page, names in CODEC_PAGES.items():
        for name in names + [name.upper() for name in names]:
            assert codecs.lookup(name).name == page
    # Python's own codecs stay as they are.
    assert codecs.lookup("cp852").name == "cp852"
    assert codecs.lookup("latin2").name == "iso8859-2"
    for unknown in ["pc2", "il2", "tex", "latex"]:
        with pytest.raises(LookupError):
            codecs.lookup(unknown)


def program_lines(arguments, lines):
    """What the program writes for each of these lines, converted together."""
    out, _ = run(arguments + ["-", "-"], b"\n".join(lines) + b"\n")
    written = out.split(b"\n")
    assert written[-1] == b"" and len(written) == len(lines) + 1
    return written[:-1]


@pytest.mark.parametrize("page", CODEC_PAGES)
def test_decoding_gives_what_the_program_writes_for_each_byte(page):
    # The program writes a byte that has no character as U+FFFD, counting it
    # as one the output lacks.
    single = [bytes([b]) for b in range(256) if b != 0x0A]
    lacking = 0
    for byte, written in zip(single, program_lines([f"-i:{page}", "-o:utf8"], single)):
        character = written.decode("utf-8")
        assert len(character) == 1
        if character == "\ufffd":
            lacking += 1
            with pytest.raises(UnicodeDecodeError):
                byte.decode(page)
            assert byte.decode(page, "replace") == "\ufffd"
            assert byte.decode(page, "ignore") == ""
        else:
            assert byte.decode(page) == character, byte
    _, status = run([f"-i:{page}", "-o:utf8", "-", "-"], bytes(range(256)))
    assert status == (6 if lacking else 0)
    assert b"\n".decode(page) == "\n"


@pytest.mark.parametrize("page", CODEC_PAGES)
def test_encoding_gives_what_the_program_writes_for_each_character(page):
    lines = [chr(c).encode("utf-8") for c in EVERY_CHARACTER]
    expected = []
    lacking = []
    for c, written in zip(EVERY_CHARACTER, program_lines(["-i:utf8", f"-o:{page}"], lines)):
        # A character the page lacks is written as its UTF-8, more than one byte.
        if len(written) == 1:
            expected.append(written)
        else:
            assert written == chr(c).encode("utf-8")
            expected.append(b"?")
            lacking.append(chr(c))
    text = "".join(chr(c) for c in EVERY_CHARACTER)
    assert text.encode(page, "replace") == b"".join(expected)
    assert "".join(lacking).encode(page, "ignore") == b""
    for character in lacking[:: len(lacking) // 50]:
        with pytest.raises(UnicodeEncodeError):
            character.encode(page)


def test_incremental_codecs_and_files(tmp_path):
    text = "Příliš žluťoučký kůň úpěl ďábelské ódy.\n" * 1000
    for page in CODEC_PAGES:
        data = text.encode(page)
        decoder = codecs.getincrementaldecoder(page)()
        assert "".join(decoder.decode(data[i : i + 7]) for i in range(0, len(data), 7)) == text
        encoder = codecs.getincrementalencoder(page)()
        assert b"".join(encoder.encode(text[i : i + 5]) for i in range(0, len(text), 5)) == data
        path = tmp_path / page
        with open(path, "w", encoding=page, newline="") as file:
            file.write(text)
        assert path.read_bytes() == data
        with open(path, encoding=page, newline="") as file:
            assert file.read() == text
        assert codecs.getreader(page)(io.BytesIO(data)).read() == text
    assert text.encode("kamenicky") == run(["-i:utf8", "-o:kam", "-", "-"], text.encode())[0]


@pytest.mark.parametrize("page", CODEC_PAGES)
def test_letters_with_combining_marks_encode_as_the_program_reads_them(page):
    composed = run(["-i:il2", f"-o:{page}", "-t", "-", "-"], prose_page3()[:20000])[0]
    text = unicodedata.normalize("NFD", composed.decode(page))
    expected, status = run(["-i:utf8", f"-o:{page}", "-", "-"], text.encode())
    assert status == 0 and text.encode(page) == expected == composed
    cut = next(i for i in range(5000, len(text)) if not unicodedata.combining(text[i]))
    encoder = codecs.getincrementalencoder(page)()
    assert encoder.encode(text[:cut]) + encoder.encode(text[cut:], final=True) == expected
    # A mark that makes no letter of the page is a character the page lacks.
    with pytest.raises(UnicodeEncodeError) as refused:
        "ab\u0302x".encode(page)
    assert (refused.value.start, refused.value.end) == (2, 3)
    assert "ab\u0302x".encode(page, "replace") == b"ab?x"
