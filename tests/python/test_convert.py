"""tranko.convert and tranko.Converter against the program."""

import array
import mmap
import random
import threading

import pytest

import tranko
from program import BLOCK, PAGES, program_convert, prose_page3, run, sample, text_in

OPTION_SETS = [
    {},
    {"upper": True},
    {"lower": True},
    {"upper": True, "lower": True},
    {"ascii": True},
    {"upper": True, "ascii": True},
    {"no_preamble": True},
    {"translit": True},
    {"fill": "<?>"},
    {"translit": True, "fill": ""},
    {"eol": "lf"},
    {"eol": "crlf", "lower": True},
    {"eol": "cr", "translit": True},
]


def check_against_program(data, from_page, to_page, **options):
    expected, status = program_convert(data, from_page, to_page, **options)
    result = tranko.convert(data, from_page, to_page, **options)
    assert (result.status, result.data) == (status, expected), (from_page, to_page, options)
    return result


@pytest.mark.parametrize("from_page", PAGES)
def test_every_pair_and_option_set_as_the_program(from_page):
    data = text_in(from_page)
    for to_page in PAGES:
        for options in OPTION_SETS + ([{"bom": True}] if to_page == "utf8" else []):
            result = check_against_program(data, from_page, to_page, **options)
            assert result.input_page == from_page
            counts, replaced = result.counts, result.replacements
            problems = counts.collisions + counts.unconvertible
            warnings = counts.non_alphabet + replaced.transliterated + replaced.filled
            assert result.status == (6 if problems else 5 if warnings else 0)


@pytest.mark.parametrize("seed", range(6))
def test_random_bytes_as_the_program(seed):
    generator = random.Random(seed)
    data = bytes(generator.randrange(256) for _ in range(generator.choice([1, 500, BLOCK + 3])))
    for from_page in PAGES:
        to_page = generator.choice(PAGES)
        check_against_program(data, from_page, to_page, upper=seed % 2 == 1)


def test_auto_takes_the_page_the_guess_names():
    prose = prose_page3()
    for page in ["kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce", "utf8", "tex"]:
        data, _ = program_convert(prose, "il2", page)
        for text in (data, data * 2):  # in one block and in three
            result = check_against_program(text, "auto", "utf8")
            assert tranko.guess(text) == page
            assert result.input_page == page
    ascii = check_against_program(b"plain text\n" * 7000, "auto", "kam")
    assert ascii.input_page == "utf8"


@pytest.mark.parametrize("size", [1000, 3 * BLOCK])
def test_a_failed_guess_gives_status_2_and_no_data(size):
    # Pieces in two pages by turns: the guess names none.
    prose = prose_page3()
    halves = [program_convert(prose, "il2", page)[0] * (size // len(prose) + 1) for page in ("kam", "il2")]
    mixed = b"".join(halves[i % 2][i * 500 : i * 500 + 500] for i in range(size // 500))
    assert tranko.guess(mixed) in ("mixed", "unknown")
    result = check_against_program(mixed, "auto", "il2")
    assert (result.status, result.data, result.input_page) == (2, b"", None)
    converter = tranko.Converter("auto", "il2")
    out = converter.feed(mixed) + converter.feed(b"more") + converter.finish()
    assert (out, converter.status, converter.input_page) == (b"", 2, None)


SPLIT_CASES = [
    ("utf8", "tex", {}),
    ("tex", "utf8", {}),
    ("latex", "kam", {"translit": True}),
    ("utf8", "latex", {"upper": True}),
    ("cork", "utf8", {"bom": True, "eol": "crlf"}),
    ("kam", "il2", {"fill": "#"}),
    ("auto", "utf8", {}),
]


@pytest.mark.parametrize("from_page,to_page,options", SPLIT_CASES)
def test_any_split_gives_what_one_piece_gives(from_page, to_page, options):
    source = "utf8" if from_page == "auto" else from_page
    # A text headed by what is read only at the start: the byte order mark
    # and the TeX preamble.
    head, _ = program_convert(b"", "utf8", "tex") if source == "tex" else (b"\xef\xbb\xbf", 0)
    data = head + text_in(source, 2 * BLOCK + 999)
    whole = tranko.convert(data, from_page, to_page, **options)
    generator = random.Random(f"{from_page} {to_page}")
    for _ in range(8):
        cuts = sorted(generator.sample(range(len(data)), generator.choice([1, 3, 40])))
        if generator.random() < 0.5:
            cuts += list(range(cuts[-1], min(cuts[-1] + 40, len(data))))  # pieces of one byte
        converter = tranko.Converter(from_page, to_page, **options)
        pieces = [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]
        out = b"".join(converter.feed(piece) for piece in pieces) + converter.finish()
        assert out == whole.data
        assert (converter.status, converter.counts, converter.replacements, converter.input_page) == (
            whole.status,
            whole.counts,
            whole.replacements,
            whole.input_page,
        )


def test_every_kind_of_bytes_like_object():
    data = text_in("pc2", 5000)
    expected = tranko.convert(data, "pc2", "utf8").data
    with mmap.mmap(-1, len(data)) as mapped:
        mapped.write(data)
        for given in [bytearray(data), memoryview(data), array.array("B", data), mapped]:
            assert tranko.convert(given, "pc2", "utf8").data == expected
            converter = tranko.Converter("pc2", "utf8")
            assert converter.feed(given) + converter.finish() == expected
    assert tranko.convert(memoryview(data)[10:20], "pc2", "pc2").data == data[10:20]


def test_counts_and_replacements():
    cases = [
        # input, pages, options, counts, replacements, status
        (b"\x80\xc4a", ("kam", "pc2"), {}, (1, 0, 0), (0, 0), 5),
        (b"\x80", ("pc2", "kam"), {}, (1, 1, 0), (0, 0), 6),
        ("ł€".encode(), ("utf8", "il2"), {}, (0, 0, 1), (0, 0), 6),
        ("ł€".encode(), ("utf8", "il2"), {"translit": True}, (0, 0, 0), (1, 0), 5),
        ("ł€".encode(), ("utf8", "kam"), {"fill": "?"}, (0, 0, 0), (0, 2), 5),
        ("žluťoučký".encode(), ("utf8", "tex"), {}, (0, 0, 0), (0, 0), 0),
    ]
    for data, (from_page, to_page), options, counts, replacements, status in cases:
        result = check_against_program(data, from_page, to_page, **options)
        assert (tuple(result.counts), tuple(result.replacements)) == (counts, replacements)
        assert result.status == status


def test_the_lifetime_of_a_converter():
    converter = tranko.Converter(1, "utf8")
    assert converter.input_page == "kam" and converter.status is None
    assert converter.feed(b"\x80") + converter.finish() == "Č".encode()
    assert converter.status == 0
    with pytest.raises(ValueError, match="finished"):
        converter.feed(b"a")
    with pytest.raises(ValueError, match="finished"):
        converter.finish()
    guessing = tranko.Converter("auto", "utf8")
    assert guessing.input_page is None
    assert guessing.feed(sample("archive/dopis.txt")) == b""  # the guess waits for a block
    assert guessing.input_page is None
    guessing.finish()
    assert guessing.input_page == "kam" and guessing.status == 0


ERRORS = [
    ((b"", "nope", "utf8"), {}, ValueError, "input page: 'nope'"),
    ((b"", "utf8", "auto"), {}, ValueError, "output page: 'auto'"),
    ((b"", 7, "utf8"), {}, ValueError, "input page: 7"),
    ((b"", "utf8", -1), {}, ValueError, "output page: -1"),
    ((b"", "ut\0f8", "utf8"), {}, ValueError, "input page"),
    ((b"", 1.0, "utf8"), {}, TypeError, "input page must be"),
    ((b"", "utf8", "il2"), {"bom": True}, ValueError, "bom needs UTF-8 output"),
    ((b"", "il2", "il2"), {"eol": "dos"}, ValueError, "eol value: 'dos'"),
    ((b"", "il2", "il2"), {"eol": 1}, TypeError, "eol must be"),
    ((b"", "il2", "il2"), {"fill": "é"}, ValueError, "fill refused: 'é'"),
    ((b"", "il2", "il2"), {"fill": "x" * 13}, ValueError, "fill refused"),
    ((b"", "il2", "il2"), {"fill": "\t"}, ValueError, "fill refused"),
    ((b"", "il2", "il2"), {"fill": b"?"}, TypeError, "fill must be"),
    ((b"", "il2", "il2"), {"colour": True}, TypeError, "colour"),
    ((b"", "il2"), {}, TypeError, "to_page"),
    (("text", "il2", "il2"), {}, TypeError, "not str"),
    ((12, "il2", "il2"), {}, TypeError, "bytes-like"),
]


@pytest.mark.parametrize("args,options,error,message", ERRORS)
def test_errors_as_python_users_expect(args, options, error, message):
    with pytest.raises(error, match=message):
        tranko.convert(*args, **options)
    if len(args) == 3 and not isinstance(args[0], (str, int)):
        with pytest.raises(error, match=message):
            tranko.Converter(*args[1:], **options)


def test_a_page_is_taken_by_any_of_its_names_and_numbers():
    data = "Čeština".encode()
    expected = run(["-i:utf8", "-o4", "-", "-"], data)[0]
    for name in ["4", 4, "KOI8", "koi8-cs", "Koi8-CS"]:
        assert tranko.convert(data, "UTF-8", name).data == expected


def test_threads_convert_as_one_does():
    inputs = [text_in(page, 3 * BLOCK) for page in ("kam", "il2", "utf8", "tex")]
    expected = [tranko.convert(data, "auto", "utf8", upper=True) for data in inputs]
    results = [None] * len(inputs)
    shared = tranko.Converter("il2", "utf8")
    shared_out = []

    def work(i):
        results[i] = [tranko.convert(inputs[i], "auto", "utf8", upper=True) for _ in range(5)]
        # Several threads on one converter: each call is refused or done whole.
        for _ in range(20):
            try:
                shared_out.append(shared.feed(b"\xe8a" * 20000))
            except RuntimeError as refused:
                assert "in use" in str(refused)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(inputs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, want in zip(results, expected):
        assert all(result == want for result in got)
    assert b"".join(shared_out) + shared.finish() == "ča".encode() * 20000 * len(shared_out)


def test_a_large_input_as_the_program():
    # Large enough to be written straight into the result, and to outgrow
    # the room first made for it (TeX output is longer than its input).
    data = text_in("il2") * 230
    for to_page in ("utf8", "tex", "kam"):
        whole = check_against_program(data, "il2", to_page)
        converter = tranko.Converter("il2", to_page)
        cut = len(data) - 100000
        out = converter.feed(data[:cut]) + converter.feed(data[cut : cut + 7]) + converter.feed(data[cut + 7 :])
        assert out + converter.finish() == whole.data
