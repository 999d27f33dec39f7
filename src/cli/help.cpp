/*
 * Builds the texts of --help and --version as single strings and leaves the printing to the
 * caller. The help joins two fixed blocks of lines around a list of coding pages generated from
 * kPageNames, so a page added to that table shows up by itself, while the wording about options
 * does not follow the parsers. The fixed lines carry no line ends; helpText adds kLineEnd to each,
 * which keeps CR LF throughout.
 */
#include "cli/help.h"

#include "cli/usage.h"
#include "codepages/pages.h"

namespace tranko {
namespace {

// Nothing ties these lines to the parsers: an option added to applyLongOption,
// parseConversionOptions or the archive options appears in the help only when it is written here
// too. Descriptions start after 19 characters, and continuation lines are indented by as many
// blanks; the two longest names, --files-from=FILE and --names-from=PAGE, push theirs one further.
// The garbled words under --repair and --names are samples of the damage those options deal with,
// so they must not be mended, and the source has to keep its encoding.
constexpr const char* kOptions[] = {
    "  -iPAGE, -i:PAGE  the coding page of the input file; -i:auto guesses it",
    "  -oPAGE, -o:PAGE  the coding page of the output file (the input's when not given)",
    "  -u               upper case",
    "  -l               lower case",
    "  -a               plain ASCII letters: the accents are dropped",
    "  -n               do not look for the TeX definitions at the start of the input",
    "  -b               start UTF-8 output with a byte order mark",
    "  -t, --translit   a character the output page lacks as the nearest it has",
    "                   (l for a Polish l with stroke, \",,\" for a low quote, ? for",
    "                   what has no such form): status 5, not 6",
    "  --fill=TEXT      such a character as TEXT (ASCII, maybe empty); with -t,",
    "                   only what has no nearer form",
    "  --eol=lf|crlf|cr every line end written as LF, CR LF or CR",
    "  -v, --verbose    after the counts, a line for each kind of problem: up to",
    "                   five of its characters by code (U+201E; byte 0xA4 from a",
    "                   byte page) and the line and column of the first, counted",
    "                   in characters from 1; in an archive run after each file's",
    "                   line, and in its report record as \"problems\"",
    "  --in-place       convert every file and directory named, in place",
    "  --output-dir=DIR convert them into DIR: DIR/NAME for a file, DIR/D/... for a",
    "                   directory D",
    "  -r, --recursive  walk directories (with --in-place, --output-dir, --guess)",
    "  -jN, --jobs=N    convert N files at once (default: one per processor)",
    "  -q, --quiet      no progress line on standard error",
    "  --dry-run        do everything but write",
    "  --report=FILE    a JSON line for each file: path, input, output, outcome,",
    "                   status, counts, problems (with -v), reason",
    "  --files-from=FILE convert the names in FILE (- for standard input), NUL- or",
    "                   line-separated, below the one directory named (or the",
    "                   current one), each as a walk meets it; with --output-dir",
    "                   a result keeps its path below that directory's place",
    "  --list-files     list the walk instead: argument number, size and path",
    "                   below the argument, by tabs, each ended by a NUL",
    "  --guess FILE...  name the page of each file (or of - for standard input)",
    "                   and convert nothing",
    "  --repair         with -i:auto or --guess: undo an earlier conversion that",
    "                   read the text in a wrong page (PĹ™Ă­liĹˇ, PÅ™Ã­liÅ¡)",
    "  --names          with -r in an archive run: rename names that are not",
    "                   UTF-8 into it (with --repair, also UTF-8 names that spell",
    "                   another page's bytes, as P²íliτ.txt)",
    "  --names-from=PAGE the page of those names, instead of guessing it",
    "  --help           this help",
    "  --version        the version",
};

// Printed after the page list, which "the pages above" and "any page above" refer to, so the block
// cannot move in front of it. The empty strings are the blank lines between sections, and the
// first one parts the text from the list. The temporary name is spelled out twice here instead of
// being taken from kTemporaryName, and the exit statuses are plain text as well; a change to
// either in the code needs the same change here. Doubled backslashes print as one, so lines with
// TeX commands come out shorter than they look.
constexpr const char* kAfterPages[] = {
    "",
    "A page is given by its number or by one of its names, in any case. With one",
    "file the file is converted in place; with two the result goes to the second.",
    "A file named - is standard input as the first file and standard output as",
    "the second; - alone reads standard input and writes standard output, and",
    "messages then go to standard error.",
    "The result goes through TRANKO.#$- next to the output file and takes the",
    "output's name only when it converts back; otherwise it stays there, status 6.",
    "",
    "latex writes every character beyond ASCII that LaTeX's T1 and TS1 fonts",
    "have as its command (\\v{c}, \\'a, \\r{u}, \\quotedblbase{}); ASCII stays as",
    "it is and no preamble is written: a document with \\usepackage[T1]{fontenc}",
    "(and textcomp for the symbols) typesets it. A character without a command is",
    "one the page lacks. Read, the commands come back in the forms people write",
    "(\\'a, \\'{a}, {\\'a}, \\' a, \\v c, \\'\\i, \\'i, \\ss, \\ss{}); every other",
    "command, -- and --- stay as they are.",
    "",
    "Guessing: -i:auto and --guess read the first 60000 bytes and name one of the",
    "pages above but latex, \"ascii\" (no byte above 127, no TeX accent), \"mixed\"",
    "(parts in different pages) or \"unknown\" (too little evidence). -i:auto",
    "prints the page it took and stops with status 2 on \"mixed\" or \"unknown\"",
    "before it creates anything; ASCII is read as UTF-8. --guess gives status 0",
    "when every file got a page or \"ascii\", 5 when one is mixed or unknown, 3",
    "when one cannot be read.",
    "",
    "Repair: with --repair the guess also weighs text in page A that a program",
    "once read as page B (any page above, iso-8859-1, cp1252 or cp437) and saved",
    "in UTF-8 or a byte page, and UTF-8 read so twice. A chain is undone only",
    "when the mended text reads plainly better; clean text stays as it is.",
    "--guess names it after the file's page: \"utf8, once utf8 read as cp1250\",",
    "\"utf8, twice utf8 read as cp1252\". Without -o the mended text stays in the",
    "file's page.",
    "",
    "An archive run (--in-place or --output-dir) converts each file as a run of",
    "its own would, puts in place only what converts back, skips binary, unknown",
    "and mixed files, leaves a file that would come out as it is untouched, and",
    "ends with a summary and a line for each file that needs attention; its",
    "status is the highest of the files'.",
    "",
    "Examples:",
    "  tranko -i:kam -o:utf8 old.txt new.txt     Kamenicky to UTF-8",
    "  tranko -i:cp1250 -o:il2 subtitles.srt     Windows-1250 to ISO 8859-2, in place",
    "  tranko -i:utf8 -o:tex -u paper.txt paper.tex",
    "  tranko -i:utf8 -o:utf8 -b notes.txt       add a byte order mark",
    "  tranko -i:utf8 -o:kam -t --eol=crlf new.txt old.txt   for a DOS editor",
    "  zcat old.txt.gz | tranko -i1 -o3 - > new.txt",
    "  tranko --guess -r archive                  survey an archive",
    "  tranko -i:auto -o:utf8 --in-place -r archive",
    "  tranko -i:auto -o:utf8 letter.txt new/letter.txt",
    "  tranko -i:auto --repair mangled.txt        PĹ™Ă­liĹˇ back to Příliš",
    "  tranko -i:auto --in-place -r --names --repair --dry-run floppy",
    "",
    "Exit status: 0 success, 1 bad number of parameters, 2 bad coding page,",
    "3 bad input file, 5 warnings (characters passed through unchanged or",
    "written as something else with -t or --fill),",
    "6 errors (the result does not convert back: it stays in TRANKO.#$-, or has",
    "gone to standard output all the same).",
};

}  // namespace

// The order of the steps is the order on the screen: usage, options, pages, then the explanations
// that refer back to them.
std::string helpText() {
  std::string text = "Usage: tranko [options] i_file|- [options] [o_file|-] [options]";
  text += kLineEnd;
  text += "Converts Czech and Slovak text between coding pages.";
  text += kLineEnd;
  // A second line end straight after the first leaves a blank line.
  text += kLineEnd;
  text += "Options:";
  text += kLineEnd;
  // The inner += gives back text itself, so both pieces are appended in place without a temporary
  // string.
  for (const char* line : kOptions) (text += line) += kLineEnd;
  text += kLineEnd;
  text += "Coding pages:";
  text += kLineEnd;
  // The counter has eight bits, so kPageCount must stay at 255 or below; at 256 it would wrap to 0
  // and the loop would not end.
  for (std::uint8_t page = 0; page < kPageCount; ++page) {
    const PageNames& names = kPageNames[page];
    // Both forms are five characters wide, "  3  " for page 3 and five blanks for a page without a
    // number, so the names line up. This holds while the numbers have one digit.
    std::string line = page <= kLastNumberedPage ? "  " + std::to_string(page) + "  " : "     ";
    line += names.display;
    // Pads the line to 30 characters so that the alternative names start in one column. resize
    // also cuts: after the five characters in front, a display name has room for 25 bytes, and
    // anything beyond is lost. It counts bytes, so a name outside ASCII would shift the column.
    line.resize(30, ' ');
    for (std::string_view name : names.names) {
      // Unused places in a page's list of names are empty and must not leave a stray comma.
      if (name.empty()) continue;
      // A blank at the end means that no name has been added yet, so the names come out as "a, b"
      // with no comma in front. This relies on the padding leaving at least one blank, which takes
      // a display name of at most 24 bytes, and on no name ending in a blank.
      if (line.back() != ' ') line += ", ";
      line += name;
    }
    (text += line) += kLineEnd;
  }
  // Comes last because the text speaks of the page list as standing above it.
  for (const char* line : kAfterPages) (text += line) += kLineEnd;
  return text;
}

std::string versionText() {
  // The std::string has to come first: + joins text only when one side is a string, and "tranko "
  // and kLineEnd are both plain character pointers or arrays.
  return std::string("tranko ") + TRANKO_VERSION + kLineEnd;
}

}  // namespace tranko
