/* tranko: Czech and Slovak text between coding pages, as a library.
 *
 * A converter is opened for a pair of pages and a set of options, fed the
 * input in pieces of any size, and finished; its output goes to a sink, a
 * function of the caller's, in pieces. The output for any split of the
 * input is the output for the whole of it, byte for byte what the tranko
 * program writes for the same file, and the status that tranko_finish gives
 * is the program's exit status for it. The library writes to no stream.
 *
 * C99; usable from C++. See tranko(3).
 */
#ifndef TRANKO_H
#define TRANKO_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TRANKO_EXPORT __attribute__((visibility("default")))
#else
#define TRANKO_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tranko_converter tranko_converter;

/* Receives output; a non-zero return stops the conversion. */
typedef int (*tranko_sink)(void* context, const unsigned char* bytes, size_t length);

struct tranko_counts {
  uint64_t non_alphabet;  /* characters passed through unchanged (status 5) */
  uint64_t collisions;    /* characters that would read as letters of the output page (6) */
  uint64_t unconvertible; /* characters the output page lacks (6) */
};

enum {
  TRANKO_UPPER = 1,       /* upper case (-u) */
  TRANKO_LOWER = 2,       /* lower case (-l); with TRANKO_UPPER, neither */
  TRANKO_ASCII = 4,       /* plain ASCII letters (-a) */
  TRANKO_NO_PREAMBLE = 8, /* no search for the TeX preamble at the start (-n) */
  TRANKO_BOM = 16,        /* a byte order mark before UTF-8 output (-b) */
  TRANKO_TRANSLIT = 32,   /* a character the output page lacks as the nearest it has (-t) */
  /* Every line end written as one kind (--eol=); at most one of them. */
  TRANKO_EOL_LF = 64,
  TRANKO_EOL_CRLF = 128,
  TRANKO_EOL_CR = 256
};

/* Characters the output page lacks that were written as something else;
   each makes the status 5. */
struct tranko_replacements {
  uint64_t transliterated; /* as the nearest the page has (TRANKO_TRANSLIT) */
  uint64_t filled;         /* as the fill text */
};

/* from, to: a page as -i and -o take it (a number 0 to 6 or a name, any case);
   from may be "auto". flags: the TRANKO_ options above. NULL with errno
   EINVAL for an unknown page or flag, ENOMEM. */
TRANKO_EXPORT tranko_converter* tranko_open(const char* from, const char* to, unsigned flags);

/* tranko_open with a fill text (--fill): a character the output page lacks
   is written as it, or, with TRANKO_TRANSLIT, one that has no nearer form.
   fill: NULL for none, else printable ASCII of at most 12 bytes, maybe
   empty (the character is dropped); EINVAL otherwise. */
TRANKO_EXPORT tranko_converter* tranko_open2(const char* from, const char* to, unsigned flags,
                                             const char* fill);

/* 0, or -1 when the sink stopped, 2 when the guess of "auto" failed; after -1
   or 2 only tranko_close. */
TRANKO_EXPORT int tranko_feed(tranko_converter* c, const void* bytes, size_t length,
                              tranko_sink sink, void* context);

/* Ends the input: 0, 5 or 6 as the program's status for the same data, 2 for
   a failed guess, -1 when the sink stopped. */
TRANKO_EXPORT int tranko_finish(tranko_converter* c, tranko_sink sink, void* context);

TRANKO_EXPORT void tranko_get_counts(const tranko_converter* c, struct tranko_counts* counts);

TRANKO_EXPORT void tranko_get_replacements(const tranko_converter* c,
                                           struct tranko_replacements* replacements);

/* The input page's short name ("kam", "utf8", ...), also the guessed one once
   known; NULL before. */
TRANKO_EXPORT const char* tranko_input_page(const tranko_converter* c);

TRANKO_EXPORT void tranko_close(tranko_converter* c);

/* What --guess prints for these bytes: a page's short name, "ascii", "mixed",
   "unknown" or "binary". */
TRANKO_EXPORT const char* tranko_guess(const void* bytes, size_t length);

/* The pages, as the program's help lists them, for page = 0, 1, ... until
   NULL. which = 0: the name messages show ("Kamenicky"); 1, 2, ...: the
   names -i and -o take, the short one first, until NULL. */
TRANKO_EXPORT const char* tranko_page_name(unsigned page, unsigned which);

/* The number -i and -o take for the page (0 to 6), or -1 when it has none or
   there is no such page. */
TRANKO_EXPORT int tranko_page_number(unsigned page);

/* The version, as "1.2.0". */
TRANKO_EXPORT const char* tranko_version(void);

#ifdef __cplusplus
}
#endif

#endif
