/* The C interface, from C: random text through every page pair and option
 * set, fed in random pieces, must give what the program gives for the same
 * file (output, status and counts); the guess of "auto" too; bad calls fail
 * with EINVAL and crash nothing. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tranko.h"

/* Runs the same text through the command line program and the library and compares the two
   results, then probes the library alone with fills, guesses and wrong calls. The program reads
   the file "in" of a scratch directory, so the text must be written there before compare is
   called, and its counts are parsed back from its messages. Library output is gathered by a sink
   that appends to a growing buffer. Failed checks are only counted, so a run goes on to the end
   and main turns the count into the exit status. One random generator is shared by the texts and
   the piece sizes, so adding or moving a draw changes those after it. */
static int failures = 0;

/* Evaluates the condition exactly once, and the message arguments only when it fails. Many
   conditions below do the feed or finish themselves, so the macro must never be compiled out. The
   do-while makes it a single statement, and a format string has to follow the condition. */
#define CHECK(condition, ...)                                         \
  do {                                                                \
    if (!(condition)) {                                               \
      ++failures;                                                     \
      fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #condition); \
      fprintf(stderr, __VA_ARGS__);                                   \
      fputc('\n', stderr);                                            \
    }                                                                 \
  } while (0)

/* A growing buffer that owns its data. A zeroed one is a valid empty buffer with data NULL, and
   whoever holds it last frees data. */
struct bytes {
  unsigned char* data;
  size_t length, room;
};

/* The data may move here, so no pointer into the buffer may be kept across a call. */
static void append(struct bytes* b, const void* data, size_t length) {
  if (b->length + length > b->room) {
    /* Doubling the needed size keeps single-byte appends cheap: the first byte reserves 2 * 1 + 64
       = 66, and the 67th byte makes it 2 * 67 + 64 = 198. With data still NULL, realloc allocates
       afresh. */
    b->room = 2 * (b->length + length) + 64;
    b->data = realloc(b->data, b->room);
    if (b->data == NULL) abort();
  }
  memcpy(b->data + b->length, data, length);
  b->length += length;
}

/* The sink for normal runs: the context is a struct bytes, and 0 tells the library to go on. */
static int keep(void* context, const unsigned char* bytes, size_t length) {
  append(context, bytes, length);
  return 0;
}

/* A small generator of its own, so that runs repeat. */
static uint64_t state = 88172645463325252ull;
/* A xorshift step; the state must never be 0, since shifts and exclusive ors would keep it there.
   The low 11 bits of the state are dropped from the result. */
static unsigned next(void) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return (unsigned)(state >> 11);
}

/* Text with something for every page: ASCII, bytes above 127, TeX commands,
   UTF-8 letters plain and decomposed, malformed UTF-8, line ends. */
static struct bytes randomText(size_t size) {
  static const char* const fragments[] = {
      "\\v{C}",    "\\v c",     "\\'{\\i}",     "\\softd{}",        "\\accent23u",
      "\\^o",      "\\\"{a}",   "\\'{a}{}",     "\\r{u}",           "\\\\",
      "{}",        "\r\n",      "\n",           "\xC5\xBE",         "\xC3\xA1",
      "z\xCC\x8C", "u\xCC\x8A", "\xE2\x80\x9E", "\xF0\x9F\x98\x80", "\xC0\xAF",
      "\xE2\x82",  "\xC2\xA0"};
  struct bytes text = {0};
  /* The leading x keeps random bytes from forming a byte order mark at the start; main puts one
     there on purpose in a separate text. */
  append(&text, "x", 1);
  while (text.length < size) {
    /* One draw in eight adds a fragment, one a byte from 128 to 255, one any byte value, zero
       included, and the other five printable ASCII from 32 to 126. As the text can hold zero
       bytes, it must be handled by its length and never as a C string. */
    const unsigned kind = next() % 8;
    if (kind == 0) {
      const char* f = fragments[next() % (sizeof fragments / sizeof *fragments)];
      append(&text, f, strlen(f));
    } else {
      const unsigned char c = (unsigned char)(kind == 1   ? 128 + next() % 128
                                              : kind == 2 ? next() % 256
                                                          : 32 + next() % 95);
      append(&text, &c, 1);
    }
  }
  /* The last fragment may run past the size; cutting it gives the exact length and can leave a
     command or a UTF-8 sequence unfinished at the end of the input. */
  text.length = size;
  return text;
}

/* A writable array, because mkdtemp replaces the X's in place; the path is usable only after main
   has made that call. */
static char scratch[] = "/tmp/tranko-library-test-XXXXXX";

static void writeFile(const char* name, const struct bytes* content) {
  char path[256];
  snprintf(path, sizeof path, "%s/%s", scratch, name);
  FILE* file = fopen(path, "wb");
  /* The file is closed as part of the test because buffered bytes may fail to reach the disk only
     then. Exit status 2 sets a broken setup apart from failed checks, which give 1. */
  if (file == NULL || fwrite(content->data, 1, content->length, file) != content->length ||
      fclose(file) != 0) {
    perror(path);
    exit(2);
  }
}

static struct bytes readFile(const char* name) {
  char path[256];
  snprintf(path, sizeof path, "%s/%s", scratch, name);
  struct bytes content = {0};
  FILE* file = fopen(path, "rb");
  /* A missing file reads as empty, with data NULL: a run of the program that fails may leave no
     output, and that is a result to compare rather than an error. */
  if (file == NULL) return content;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) append(&content, chunk, got);
  fclose(file);
  return content;
}

/* What one conversion gave, from either side. The status is an exit status or a library return
   value; -2 stands for a converter that did not open, which no program run can give. The receiver
   frees output.data. */
struct result {
  int status;
  struct bytes output;
  struct tranko_counts counts;
};

/* The count a message line gives, or 0 when the messages have none. */
static uint64_t countAfter(const struct bytes* messages, const char* before) {
  const char* text = (const char*)messages->data;
  const char* at = text ? strstr(text, before) : NULL;
  /* The first match counts. strtoull skips blanks and stops at the first non-digit, so "Warning:
     12 non-alphabet" gives 12 for "Warning: ". The messages must end in a zero byte. */
  return at ? strtoull(at + strlen(before), NULL, 10) : 0;
}

/* The program's options of the flags, bit by bit. */
static const char* const options[] = {"-u", "-l", "-a", "-n", "-b",
                                      "-t", "--eol=lf", "--eol=crlf", "--eol=cr"};
enum { kOptions = sizeof options / sizeof *options };

/* Converts the file "in" with the program. Its standard output, redirected to a file, supplies the
   counts. */
static struct result runProgram(const char* from, const char* to, unsigned flags) {
  /* The outputs of the run before are removed first, so that a run that writes nothing is not
     credited with old bytes. The single quotes keep the shell from expanding the $- in the file
     name. */
  char command[1024];
  int n = snprintf(command, sizeof command, "cd %s && rm -f out 'TRANKO.#$-' && %s -i:%s -o:%s",
                   scratch, TRANKO_BINARY, from, to);
  /* Bit i of the flags selects options[i], so flags 5 append " -u -a". n is the length so far, and
     each piece overwrites the terminator of the one before. */
  for (unsigned bit = 0; bit < kOptions; ++bit) {
    if (flags & (1u << bit)) n += snprintf(command + n, sizeof command - n, " %s", options[bit]);
  }
  snprintf(command + n, sizeof command - n, " in out > messages");
  const int wait = system(command);
  struct result result = {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, {0}, {0, 0, 0}};
  struct bytes messages = readFile("messages");
  /* Adds the terminator that the string functions below need, and makes data non-NULL even when
     there were no messages. */
  append(&messages, "", 1);
  /* The wording is looked for first, so that the number of some other warning is not taken for
     this count. */
  if (strstr((char*)messages.data, " non-alphabet character(s) in input") != NULL) {
    result.counts.non_alphabet = countAfter(&messages, "Warning: ");
  }
  result.counts.collisions = countAfter(&messages, "ERROR !! ");
  /* The prefix "ERROR !! " alone does not identify a collision message, so the number is dropped
     again unless the wording is there too. */
  if (strstr((char*)messages.data, "non-alphabet character(s) will look like") == NULL) {
    result.counts.collisions = 0;
  }
  /* Here the number is found backwards from the wording, since a search for the prefix could stop
     at an earlier error line. In "!! 7 input character(s)" the walk stops at the blank after the
     second exclamation mark, and one step further the number 7 is read. */
  const char* unconvertible = strstr((char*)messages.data, "input character(s)");
  if (unconvertible != NULL) {
    while (unconvertible > (char*)messages.data && unconvertible[-1] != '!') --unconvertible;
    result.counts.unconvertible = strtoull(unconvertible + 1, NULL, 10);
  }
  free(messages.data);
  /* With status 6 the converted text is looked for under the second name instead of "out". */
  result.output = readFile(result.status == 6 ? "TRANKO.#$-" : "out");
  return result;
}

/* The same through the library, in pieces of random sizes: often small,
   sometimes larger than a block. */
static struct result runLibrary(const struct bytes* text, const char* from, const char* to,
                                unsigned flags) {
  struct result result = {0, {0}, {0, 0, 0}};
  tranko_converter* c = tranko_open(from, to, flags);
  if (c == NULL) {
    result.status = -2;
    return result;
  }
  /* Half of the runs use pieces of 1 to 16 bytes, the others up to 150000, which can take in the
     whole text at once. A piece is never empty and is cut to what is left. */
  const size_t most = next() % 2 ? 16 : 150000;
  size_t done = 0;
  int status = 0;
  while (done < text->length && status == 0) {
    size_t piece = 1 + next() % most;
    if (piece > text->length - done) piece = text->length - done;
    status = tranko_feed(c, text->data + done, piece, keep, &result.output);
    done += piece;
  }
  /* finish is called only when each feed gave 0; otherwise the status of the failing feed is kept.
     The counts are read after that, and must be read before the converter is closed. */
  if (status == 0) status = tranko_finish(c, keep, &result.output);
  result.status = status;
  tranko_get_counts(c, &result.counts);
  tranko_close(c);
  return result;
}

static int sameCounts(const struct tranko_counts* a, const struct tranko_counts* b) {
  return a->non_alphabet == b->non_alphabet && a->collisions == b->collisions &&
         a->unconvertible == b->unconvertible;
}

/* Needs the file "in" to hold the same bytes as text, because only the library gets them from
   memory. */
static void compare(const struct bytes* text, const char* from, const char* to, unsigned flags) {
  struct result program = runProgram(from, to, flags);
  struct result library = runLibrary(text, from, to, flags);
  CHECK(library.status == program.status, "-i:%s -o:%s flags %u: status %d, program %d", from, to,
        flags, library.status, program.status);
  /* With status 2 the program converted nothing to compare, so the status alone has to agree. */
  if (program.status != 2) {
    /* Lengths go first: memcmp may only look at as many bytes as both have, and an empty output
       can have data NULL. */
    CHECK(library.output.length == program.output.length &&
              (library.output.length == 0 ||
               memcmp(library.output.data, program.output.data, library.output.length) == 0),
          "-i:%s -o:%s flags %u: %zu output bytes, program %zu", from, to, flags,
          library.output.length, program.output.length);
    CHECK(sameCounts(&library.counts, &program.counts),
          "-i:%s -o:%s flags %u: counts %" PRIu64 " %" PRIu64 " %" PRIu64 ", program %" PRIu64
          " %" PRIu64 " %" PRIu64,
          from, to, flags, library.counts.non_alphabet, library.counts.collisions,
          library.counts.unconvertible, program.counts.non_alphabet, program.counts.collisions,
          program.counts.unconvertible);
  }
  free(program.output.data);
  free(library.output.data);
}

/* The names go unchanged to both the program and tranko_open, so an entry must be understood by
   both; "5" covers choosing a page by number. */
static const char* const pages[] = {"tex", "kam",  "pc2",    "il2",   "koi8",
                                    "5",   "cork", "cp1250", "macce", "utf8", "latex"};
enum { kPages = sizeof pages / sizeof *pages };

/* With every option set, or with those of -n and -b alone (`few`). */
static void everyPairAndOption(const struct bytes* text, int few) {
  writeFile("in", text);
  for (int from = 0; from < kPages; ++from) {
    for (int to = 0; to < kPages; ++to) {
      const int utf8 = strcmp(pages[to], "utf8") == 0;
      /* Flags below 32 are the combinations of the first five options, -u to -b. Transliteration
         and line ends are left to main, which tries them on a few pairs. */
      for (unsigned flags = 0; flags < 32; ++flags) {
        /* A byte order mark is refused for output other than UTF-8, as badCalls checks, so these
           sets have no conversion to compare. */
        if ((flags & TRANKO_BOM) && !utf8) continue;
        if (few && (flags & ~(unsigned)(TRANKO_NO_PREAMBLE | TRANKO_BOM))) continue;
        compare(text, pages[from], pages[to], flags);
      }
    }
  }
}

/* Unlike readFile, a file that cannot be opened ends the test, since nothing useful can be checked
   without the sample. */
static struct bytes readSample(const char* name) {
  char path[512];
  snprintf(path, sizeof path, "%s/examples/%s", TRANKO_SOURCE_DIR, name);
  struct bytes text = {0};
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    perror(path);
    exit(2);
  }
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) append(&text, chunk, got);
  fclose(file);
  return text;
}

/* Letters of one page, then of another: no page can be guessed. */
static struct bytes mixedText(size_t size) {
  struct bytes kamenicky = readSample("archive/dopis.txt");
  struct bytes latin2 = readSample("archive/list.txt");
  struct bytes text = {0};
  /* Adds whole rounds of both samples, so the result is usually longer than the size asked for and
     always holds both pages. */
  while (text.length < size) {
    append(&text, kamenicky.data, kamenicky.length);
    append(&text, latin2.data, latin2.length);
  }
  free(kamenicky.data);
  free(latin2.data);
  return text;
}

/* The fill text, and the counts of what was written as something else. */
static void theFillText(void) {
  const char text[] = "\xE2\x80\x9E\xC5\x82\xE4\xB8\xAD\r\n"; /* „ł中, CR LF */
  /* The three characters have no place on the output page. An empty fill drops them yet still
     counts 3 as filled; "#" gives one sign for each; with transliteration the quote becomes two
     commas and the second letter l, leaving 1 character for the fill "<>". */
  const struct {
    unsigned flags;
    const char* fill;
    const char* output;
    uint64_t transliterated, filled;
  } cases[] = {
      {0, "", "", 0, 3},
      {TRANKO_EOL_LF, "#", "###\n", 0, 3},
      {TRANKO_TRANSLIT, "<>", ",,l<>", 2, 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
    tranko_converter* c = tranko_open2("utf8", "kam", cases[i].flags, cases[i].fill);
    struct bytes output = {0};
    /* Feeding succeeds, and the replaced characters show only in the status 5 of finish. */
    CHECK(c != NULL && tranko_feed(c, text, sizeof text - 1, keep, &output) == 0 &&
              tranko_finish(c, keep, &output) == 5,
          "fill %s", cases[i].fill);
    struct tranko_replacements replaced;
    tranko_get_replacements(c, &replaced);
    CHECK(replaced.transliterated == cases[i].transliterated && replaced.filled == cases[i].filled,
          "fill %s: %" PRIu64 " %" PRIu64, cases[i].fill, replaced.transliterated, replaced.filled);
    const size_t length = strlen(cases[i].output);
    /* Without a line end option the input's CR LF stays, and the table leaves it out: the third
       case expects 5 bytes from the table and 2 more, 7 in all. The second case has its line feed
       in the table. */
    const int crlf = cases[i].flags == 0 || cases[i].flags == TRANKO_TRANSLIT;
    CHECK(output.length == length + (crlf ? 2 : 0) && memcmp(output.data, cases[i].output, length) == 0,
          "fill %s: output", cases[i].fill);
    free(output.data);
    tranko_close(c);
  }
  /* A fill outside ASCII, one with a control character and one of 13 characters are refused. */
  const char* const refused[] = {"\xC3\xA9", "a\tb", "0123456789abc"};
  for (size_t i = 0; i < sizeof refused / sizeof *refused; ++i) {
    /* A successful call need not clear errno, so it is reset before the call; an EINVAL from an
       earlier one would otherwise pass the check. */
    errno = 0;
    CHECK(tranko_open2("utf8", "il2", 0, refused[i]) == NULL && errno == EINVAL, "fill %zu", i);
  }
  errno = 0;
  CHECK(tranko_open2("utf8", "il2", TRANKO_EOL_LF | TRANKO_EOL_CR, NULL) == NULL && errno == EINVAL,
        "two line ends");
}

static void theGuessOfAuto(void) {
  static const char* const samples[] = {"archive/dopis.txt",    "archive/list.txt",
                                        "archive/poznamky.txt", "archive/readme.txt",
                                        "archive/zapis.txt",    "czech-slovak.page0.tex"};
  for (size_t i = 0; i < sizeof samples / sizeof *samples; ++i) {
    struct bytes text = readSample(samples[i]);
    writeFile("in", &text);
    compare(&text, "auto", "utf8", 0);
    compare(&text, "auto", "il2", TRANKO_UPPER);

    tranko_converter* c = tranko_open("auto", "utf8", 0);
    struct bytes output = {0};
    /* The page is unknown until enough text has been fed or finish is called, so there is none
       right after opening. */
    CHECK(tranko_input_page(c) == NULL, "a page before the guess");
    CHECK(tranko_feed(c, text.data, text.length, keep, &output) == 0, "%s", samples[i]);
    CHECK(tranko_finish(c, keep, &output) == 0, "%s", samples[i]);
    const char* guessed = tranko_guess(text.data, text.length);
    /* "ascii" is an answer of the guess but not a page to read from; such text is read as utf8. */
    const char* read = strcmp(guessed, "ascii") == 0 ? "utf8" : guessed;
    CHECK(tranko_input_page(c) != NULL && strcmp(tranko_input_page(c), read) == 0,
          "%s: read as %s, guessed %s", samples[i], tranko_input_page(c), guessed);
    tranko_close(c);
    free(output.data);
    free(text.data);
  }
  /* A failed guess, in a short text and in one longer than a block. */
  struct bytes mixed = mixedText(1000);
  writeFile("in", &mixed);
  compare(&mixed, "auto", "utf8", 0);
  free(mixed.data);
  mixed = mixedText(100000);
  writeFile("in", &mixed);
  compare(&mixed, "auto", "utf8", 0);
  CHECK(strcmp(tranko_guess(mixed.data, mixed.length), "mixed") == 0, "the guess of a mixed text");
  free(mixed.data);
  CHECK(strcmp(tranko_guess("plain", 5), "ascii") == 0, "the guess of ASCII");
}

/* A sink that counts its calls in the int behind the context and asks the library to stop by
   giving a nonzero value. */
static int stopAtOnce(void* context, const unsigned char* bytes, size_t length) {
  (void)bytes;
  (void)length;
  ++*(int*)context;
  return 1;
}

static void badCalls(void) {
  /* Numbers and names that are no input page, and "auto" as an output page. "latin" fails although
     "Latin2" opens below, so a mere beginning of a name is not accepted. */
  static const char* const refused[][2] = {{"7", "il2"}, {"9", "il2"},     {"il2", "auto"},
                                           {"", "il2"},  {"il2", "latin"}, {"-1", "il2"}};
  for (size_t i = 0; i < sizeof refused / sizeof *refused; ++i) {
    errno = 0;
    CHECK(tranko_open(refused[i][0], refused[i][1], 0) == NULL && errno == EINVAL, "%s %s",
          refused[i][0], refused[i][1]);
  }
  errno = 0;
  CHECK(tranko_open(NULL, "il2", 0) == NULL && errno == EINVAL, "no page");
  errno = 0;
  /* 512 is 1 << 9, the first bit beyond the nine options listed above. */
  CHECK(tranko_open("il2", "il2", 512) == NULL && errno == EINVAL, "an unknown flag");
  errno = 0;
  CHECK(tranko_open("il2", "pc2", TRANKO_BOM) == NULL && errno == EINVAL, "a mark on page 2");
  tranko_converter* c = tranko_open("UTF-8", "Latin2", TRANKO_UPPER);
  CHECK(c != NULL, "names in any case");

  struct bytes output = {0};
  errno = 0;
  CHECK(tranko_feed(NULL, "a", 1, keep, &output) == -1 && errno == EINVAL, "no converter");
  errno = 0;
  CHECK(tranko_feed(c, NULL, 1, keep, &output) == -1 && errno == EINVAL, "no bytes");
  /* A NULL pointer is an error only together with a length above 0. */
  CHECK(tranko_feed(c, NULL, 0, keep, &output) == 0, "nothing to feed");
  errno = 0;
  CHECK(tranko_finish(NULL, keep, &output) == -1 && errno == EINVAL, "no converter");
  CHECK(tranko_input_page(NULL) == NULL, "no converter");
  CHECK(tranko_guess(NULL, 1) == NULL && errno == EINVAL, "no bytes");
  CHECK(tranko_feed(c, "\xC5\xBE", 2, keep, &output) == 0, "a letter");
  CHECK(tranko_finish(c, keep, &output) == 0, "a letter");
  /* The converter was opened with TRANKO_UPPER, so the small letter fed as C5 BE comes out as the
     capital, AE. Exactly one byte also shows that the refused and empty feeds before it left
     nothing behind. */
  CHECK(output.length == 1 && output.data[0] == 0xAE, "Ž in ISO 8859-2");
  errno = 0;
  CHECK(tranko_feed(c, "a", 1, keep, &output) == -1 && errno == EINVAL, "a feed after finish");
  errno = 0;
  CHECK(tranko_finish(c, keep, &output) == -1 && errno == EINVAL, "a second finish");
  /* The page can still be asked for after finish, and comes back as "utf8" although it was opened
     as "UTF-8". */
  CHECK(strcmp(tranko_input_page(c), "utf8") == 0, "the input page");
  tranko_close(c);
  free(output.data);

  /* A sink that stops is not called again, and the converter only closes. */
  c = tranko_open("0", "utf8", 0);
  int calls = 0;
  /* Three bytes are held back rather than written, so the sink is first called from finish, which
     passes the stop on as -1. */
  CHECK(tranko_feed(c, "abc", 3, stopAtOnce, &calls) == 0, "nothing written yet");
  CHECK(tranko_finish(c, stopAtOnce, &calls) == -1 && calls == 1, "a stop");
  errno = 0;
  CHECK(tranko_feed(c, "a", 1, stopAtOnce, &calls) == -1 && errno == EINVAL && calls == 1,
        "a feed after a stop");
  tranko_close(c);
  tranko_close(NULL);

  /* A failed guess: status 2, from the feed that fills the first block. */
  c = tranko_open("auto", "utf8", 0);
  struct bytes mixed = mixedText(100000);
  /* calls still holds 1 from the converter before, so an unchanged value shows that nothing was
     written when the guess failed. */
  CHECK(tranko_feed(c, mixed.data, mixed.length, stopAtOnce, &calls) == 2 && calls == 1,
        "a mixed text guessed");
  CHECK(tranko_input_page(c) == NULL, "a page after a failed guess");
  CHECK(tranko_finish(c, stopAtOnce, &calls) == -1 && errno == EINVAL, "a finish after it");
  tranko_close(c);
  free(mixed.data);
  /* Every page listed opens by each of its names and its number, and the
     list ends. */
  unsigned pages = 0;
  for (; tranko_page_name(pages, 0) != NULL; ++pages) {
    char number[4];
    snprintf(number, sizeof number, "%d", tranko_page_number(pages));
    /* Slot 0 is the page number as text, or NULL for a page without one; slots 1 to 3 take the
       further names, so a page with more of them needs a larger array. Unused slots stay NULL and
       are skipped below. */
    const char* names[4] = {tranko_page_number(pages) >= 0 ? number : NULL};
    for (unsigned which = 1; tranko_page_name(pages, which) != NULL; ++which) {
      names[which] = tranko_page_name(pages, which);
    }
    CHECK(names[1] != NULL, "page %u has a name", pages);
    for (unsigned i = 0; i < 4; ++i) {
      if (names[i] == NULL) continue;
      tranko_converter* opened = tranko_open(names[i], names[i], 0);
      CHECK(opened != NULL, "page %u as %s", pages, names[i]);
      tranko_close(opened);
    }
  }
  /* One past the last page the number is -1, but -1 alone does not mark the end: page 7 exists and
     has no number. */
  CHECK(pages == 11 && tranko_page_number(pages) == -1, "%u pages", pages);
  CHECK(strcmp(tranko_page_name(1, 0), "Kamenicky") == 0 && tranko_page_number(7) == -1,
        "page 1's name, page 7's number");
  CHECK(strcmp(tranko_version(), TRANKO_VERSION) == 0, "version %s", tranko_version());
}

int main(void) {
  if (mkdtemp(scratch) == NULL) {
    perror("mkdtemp");
    return 2;
  }
  struct bytes text = randomText(2 * 60000 + 4321);
  everyPairAndOption(&text, 0);
  /* A byte order mark and the TeX preamble at the start, which the options
     keep, drop or look past. */
  struct bytes headed = {0};
  append(&headed, "\xEF\xBB\xBF", 3);
  struct bytes preamble = {0};
  tranko_converter* c = tranko_open("il2", "tex", 0);
  /* Finishing without any feed writes what the output page puts before the text, which here is the
     preamble alone. */
  tranko_finish(c, keep, &preamble);
  tranko_close(c);
  append(&headed, preamble.data, preamble.length);
  /* The text must be at least 70000 bytes long; it has 2 * 60000 + 4321 = 124321. */
  append(&headed, text.data, 70000);
  everyPairAndOption(&headed, 1);
  /* Characters the page lacks and line ends, through both. */
  writeFile("in", &text);
  const char* const lacking[][2] = {{"utf8", "il2"}, {"utf8", "tex"}, {"cp1250", "tex"},
                                    {"tex", "utf8"}, {"kam", "utf8"}};
  for (size_t i = 0; i < sizeof lacking / sizeof *lacking; ++i) {
    /* These runs read "in" again, which had to be rewritten because the round before left the
       headed text there. */
    compare(&text, lacking[i][0], lacking[i][1], TRANKO_TRANSLIT);
    compare(&text, lacking[i][0], lacking[i][1], TRANKO_TRANSLIT | TRANKO_UPPER | TRANKO_EOL_CRLF);
    compare(&text, lacking[i][0], lacking[i][1], TRANKO_EOL_CR);
  }
  theFillText();
  theGuessOfAuto();
  badCalls();

  char command[512];
  snprintf(command, sizeof command, "rm -rf %s", scratch);
  /* A failed clean-up is reported but does not change the exit status. */
  if (system(command) != 0) perror(command);
  free(text.data);
  free(headed.data);
  free(preamble.data);
  if (failures > 0) fprintf(stderr, "%d failure(s)\n", failures);
  return failures > 0 ? 1 : 0;
}
