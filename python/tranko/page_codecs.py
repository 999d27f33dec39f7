"""Python codecs for tranko's byte pages that Python knows by none of their names.

Each byte decodes into the character that tranko writes into UTF-8 for it, and
text encodes into the bytes that ``tranko -i:utf8`` writes for it: each
character as its byte, and a letter followed by combining marks as the
letter they make. A byte or a character without a counterpart is an error,
handled as the ``errors`` argument says. The tables are taken from the
converter itself when a codec is first looked up, so they cannot differ from
what the program does.
"""

import codecs
import unicodedata

from tranko import _tranko

UNDEFINED = "\ufffe"  # what a charmap decoding table holds for a byte without a character


def _normalized(name):
    return name.lower().replace("-", "_").replace(" ", "_")


def _is_byte_page(short_name):
    """A page of one byte per character: a letter of the alphabet is one byte in it."""
    return len(_tranko.convert("č".encode(), "utf8", short_name).data) == 1


def _known_to_python(name):
    try:
        codecs.lookup(name)
    except LookupError:
        return False
    return True


def decoding_table(short_name):
    """The character of each byte of the page, UNDEFINED where it has none."""
    # Every byte on a line of its own, converted at once: a byte page reads
    # each byte alone. A character the output lacks is dropped with an empty
    # fill, so a byte without a character gives an empty line.
    others = [byte for byte in range(256) if byte != 0x0A]
    data = b"\n".join(bytes([byte]) for byte in others) + b"\n"
    lines = _tranko.convert(data, short_name, "utf8", fill="").data.decode("utf-8").split("\n")
    newline = _tranko.convert(b"\n", short_name, "utf8").data.decode("utf-8")
    if len(lines) != len(others) + 1 or lines[-1] or newline != "\n":
        raise RuntimeError(f"{short_name} does not read one byte as one character")
    characters = dict(zip(others, lines))
    characters[0x0A] = newline
    table = []
    for byte in range(256):
        if len(characters[byte]) > 1:
            raise RuntimeError(f"byte {byte:#04x} of {short_name} reads as {characters[byte]!r}")
        table.append(characters[byte] or UNDEFINED)
    return "".join(table)


def _is_mark(character):
    return unicodedata.combining(character) != 0


class _Encoder:
    """Encodes as tranko -i:utf8 does: character by character through the
    page's table, except that a letter followed by combining marks (c and
    U+030C) is read as tranko reads it, as the letter they make where the
    page has it."""

    def __init__(self, short_name, table):
        self.short_name = short_name
        self.encoding_map = codecs.charmap_build(table)
        # Where the page has no mark, text it can encode character by
        # character has no letter with marks in it.
        self.whole_first = not any(_is_mark(character) for character in table)
        self.read = {}  # a letter with its marks -> what tranko writes for it, or None

    def encode(self, text, errors):
        if self.whole_first:
            try:
                return codecs.charmap_encode(text, "strict", self.encoding_map)[0]
            except UnicodeEncodeError:
                pass
        out = []
        done = 0  # text[:done] is encoded
        for start, end in self._marked_letters(text):
            if start > done:
                out.append(self._by_table(text, done, start, errors))
            letter = text[start:end]
            if letter not in self.read:
                self.read[letter] = self._as_read(letter)
            written = self.read[letter]
            out.append(written if written is not None else self._by_table(text, start, end, errors))
            done = end
        out.append(self._by_table(text, done, len(text), errors))
        return b"".join(out)

    @staticmethod
    def _marked_letters(text):
        """Where a character is followed by combining marks: (start, end)."""
        index = 0
        while index < len(text):
            end = index + 1
            while end < len(text) and _is_mark(text[end]):
                end += 1
            if end > index + 1 and not _is_mark(text[index]):
                yield index, end
            index = end

    def _as_read(self, letter):
        """What tranko writes for a letter with its marks, if it can write it."""
        try:
            data = letter.encode("utf-8")
        except UnicodeEncodeError:
            return None
        result = _tranko.convert(data, "utf8", self.short_name)
        if result.status != 0 or len(result.data) != 1:
            return None
        return result.data

    def _by_table(self, text, start, end, errors):
        try:
            return codecs.charmap_encode(text[start:end], errors, self.encoding_map)[0]
        except UnicodeEncodeError as error:
            # The positions in the whole text, not in the piece.
            raise UnicodeEncodeError(
                self.short_name, text, start + error.start, start + error.end, error.reason
            ) from None


def _codec(short_name):
    table = decoding_table(short_name)
    encoder = _Encoder(short_name, table)

    def encode(text, errors="strict"):
        return encoder.encode(text, errors), len(text)

    def decode(data, errors="strict"):
        return codecs.charmap_decode(data, errors, table)

    class IncrementalEncoder(codecs.IncrementalEncoder):
        # Each piece is encoded whole: a text file is not told when it ends,
        # so nothing may wait for the next piece. Marks at the start of a
        # piece, split from their letter, are characters the page lacks.
        def encode(self, text, final=False):
            return encoder.encode(text, self.errors)

    class IncrementalDecoder(codecs.IncrementalDecoder):
        def decode(self, data, final=False):
            return codecs.charmap_decode(data, self.errors, table)[0]

    class StreamWriter(codecs.StreamWriter):
        def encode(self, text, errors="strict"):
            return encoder.encode(text, errors), len(text)

    class StreamReader(codecs.StreamReader):
        def decode(self, data, errors="strict"):
            return codecs.charmap_decode(data, errors, table)

    return codecs.CodecInfo(
        name=short_name,
        encode=encode,
        decode=decode,
        incrementalencoder=IncrementalEncoder,
        incrementaldecoder=IncrementalDecoder,
        streamwriter=StreamWriter,
        streamreader=StreamReader,
    )


def codec_names():
    """Every name of a byte page none of whose names Python knows, mapped to the page's short name."""
    names = {}
    for page in _tranko.pages:
        short_name = page.names[0]
        if not _is_byte_page(short_name):
            continue
        if any(_known_to_python(name) for name in page.names):
            continue
        for name in page.names:
            names[_normalized(name)] = short_name
    return names


_registered = None


def register():
    """Makes the codecs known to Python; a second call changes nothing."""
    global _registered
    if _registered is not None:
        return
    _registered = codec_names()
    built = {}

    def search(name):
        short_name = _registered.get(_normalized(name))
        if short_name is None:
            return None
        if short_name not in built:
            built[short_name] = _codec(short_name)
        return built[short_name]

    codecs.register(search)
