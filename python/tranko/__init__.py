"""tranko: Czech and Slovak text between coding pages.

    tranko.convert(data, from_page, to_page, **options) -> tranko.Result
    tranko.Converter(from_page, to_page, **options): feed(data), finish()
    tranko.guess(data) -> str
    tranko.pages, tranko.version

Pages are given as tranko's -i and -o take them: a number 0 to 6 or a name in
any case; the input page may be "auto". Importing the package also makes the
byte pages that Python has no codec for into codecs: b.decode("kamenicky"),
text.encode("koi8-cs"), open(path, encoding="cork").
"""

from tranko._tranko import (
    Converter,
    Counts,
    Page,
    Replacements,
    Result,
    convert,
    guess,
    pages,
    version,
)
from tranko import page_codecs

page_codecs.register()

__all__ = [
    "Converter",
    "Counts",
    "Page",
    "Replacements",
    "Result",
    "convert",
    "guess",
    "pages",
    "version",
]
