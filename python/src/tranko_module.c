/* tranko._tranko: the C interface of tranko as a Python module.
 *
 * convert() and Converter run the library's converter; the interpreter's lock
 * is let go while a piece of input converts, so threads convert in parallel.
 * The output goes straight into a bytes object that grows as needed: the
 * lock is taken back only to resize it.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "tranko.h"

/* Less input than this converts without letting the lock go: for it,
   handing the lock over costs more than it gains. */
#define RELEASE_AT 2048

static PyTypeObject CountsType, ReplacementsType, ResultType, PageType;

static PyStructSequence_Field countsFields[] = {
    {"non_alphabet", "characters passed through unchanged (status 5)"},
    {"collisions", "passed-through characters that read as letters of the output page (6)"},
    {"unconvertible", "characters the output page lacks (6)"},
    {NULL, NULL}};
static PyStructSequence_Desc countsDesc = {
    "tranko.Counts", "What a conversion could not convert as it is.", countsFields, 3};

static PyStructSequence_Field replacementsFields[] = {
    {"transliterated", "characters written as the nearest the page has (translit)"},
    {"filled", "characters written as the fill text"},
    {NULL, NULL}};
static PyStructSequence_Desc replacementsDesc = {
    "tranko.Replacements", "Characters the output page lacks that were written as something else.",
    replacementsFields, 2};

static PyStructSequence_Field resultFields[] = {
    {"data", "the converted bytes"},
    {"status", "the program's exit status for the same file: 0, 5, 6, or 2 for a failed guess"},
    {"input_page", "the input page's short name, the guessed one for \"auto\"; None if unknown"},
    {"counts", "tranko.Counts"},
    {"replacements", "tranko.Replacements"},
    {NULL, NULL}};
static PyStructSequence_Desc resultDesc = {"tranko.Result", "The outcome of tranko.convert().",
                                           resultFields, 5};

static PyStructSequence_Field pageFields[] = {
    {"number", "the number -i takes for it, or None"},
    {"title", "the name messages show"},
    {"names", "the names -i and -o take, the short one first"},
    {NULL, NULL}};
static PyStructSequence_Desc pageDesc = {"tranko.Page", "A coding page as tranko --help lists it.",
                                         pageFields, 3};

/* ---- Output ----
 *
 * A large output goes straight into a bytes object, which grows as needed;
 * a smaller one into a scratch buffer that the caller keeps from piece to
 * piece, and is copied into a bytes object of its exact size at the end.
 * The C library gives a large block memory mapped for it alone, and takes
 * it back when it is freed; a smaller one comes from memory it reuses, as
 * long as the blocks are not made larger and then cut down. */

/* In fresh memory mapped for the output alone, huge pages spare the kernel
   most of its page faults. */
#define HUGE_PAGE ((uintptr_t)2 * 1024 * 1024)
#define DIRECT_FROM ((size_t)32 * 1024 * 1024)

static void preferHugePages(PyObject* bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t start = (uintptr_t)PyBytes_AS_STRING(bytes);
  const uintptr_t end = start + (uintptr_t)PyBytes_GET_SIZE(bytes);
  const uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t last = end & ~(HUGE_PAGE - 1);
  if (last > first) madvise((void*)first, last - first, MADV_HUGEPAGE);
#else
  (void)bytes;
#endif
}

typedef struct {
  unsigned char* bytes;
  size_t capacity;
} Scratch;

typedef struct {
  PyObject* bytes;  /* the direct output; its size is the capacity */
  Scratch* scratch; /* the output otherwise */
  size_t length;
  PyThreadState* released; /* the saved thread while the lock is let go */
  int failed;              /* a Python exception is set */
} Output;

/* Makes the direct output hold at least `needed` bytes, taking the lock back
   for it if it was let go. */
static int grow(Output* out, size_t needed) {
  const size_t capacity = out->bytes ? (size_t)PyBytes_GET_SIZE(out->bytes) : 0;
  size_t wanted = capacity < 4096 ? 4096 : capacity * 2;
  if (wanted < needed || wanted > (size_t)PY_SSIZE_T_MAX) wanted = needed;
  if (out->released) PyEval_RestoreThread(out->released);
  int ok;
  if (needed > (size_t)PY_SSIZE_T_MAX) {
    PyErr_NoMemory();
    ok = 0;
  } else if (out->bytes == NULL) {
    out->bytes = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)wanted);
    ok = out->bytes != NULL;
  } else {
    ok = _PyBytes_Resize(&out->bytes, (Py_ssize_t)wanted) == 0;
  }
  if (ok) preferHugePages(out->bytes);
  if (out->released) out->released = PyEval_SaveThread();
  return ok;
}

/* Makes the scratch buffer hold at least `needed` bytes; needs no lock. */
static int growScratch(Scratch* scratch, size_t needed) {
  size_t wanted = scratch->capacity < 65536 ? 65536 : scratch->capacity * 2;
  if (wanted < needed) wanted = needed;
  unsigned char* bytes = realloc(scratch->bytes, wanted);
  if (bytes == NULL) return 0;
  scratch->bytes = bytes;
  scratch->capacity = wanted;
  return 1;
}

static int collect(void* context, const unsigned char* bytes, size_t length) {
  Output* out = context;
  if (length == 0) return 0;
  unsigned char* target;
  if (out->bytes != NULL || out->scratch == NULL) {
    const size_t capacity = out->bytes ? (size_t)PyBytes_GET_SIZE(out->bytes) : 0;
    if (length > capacity - out->length && !grow(out, out->length + length)) {
      out->failed = 1;
      return 1;
    }
    target = (unsigned char*)PyBytes_AS_STRING(out->bytes);
  } else {
    /* A failure here is raised as MemoryError once the lock is back. */
    if (length > out->scratch->capacity - out->length &&
        !growScratch(out->scratch, out->length + length)) {
      return 1;
    }
    target = out->scratch->bytes;
  }
  memcpy(target + out->length, bytes, length);
  out->length += length;
  return 0;
}

/* The bytes collected; the output is empty after. */
static PyObject* taken(Output* out) {
  PyObject* bytes = out->bytes;
  out->bytes = NULL;
  const size_t length = out->length;
  out->length = 0;
  if (bytes == NULL) {
    const char* from = out->scratch && length ? (const char*)out->scratch->bytes : NULL;
    return PyBytes_FromStringAndSize(from, (Py_ssize_t)length);
  }
  if (_PyBytes_Resize(&bytes, (Py_ssize_t)length) != 0) return NULL;
  return bytes;
}

static void dropOutput(Output* out) {
  Py_CLEAR(out->bytes);
  out->length = 0;
}

/* ---- Opening a converter from Python's arguments ---- */

/* A page as text: a str as it is, an int as its number. NULL with ValueError
   or TypeError set. */
static const char* pageText(PyObject* page, const char* side, char number[24]) {
  if (PyLong_Check(page) && !PyBool_Check(page)) {
    const long value = PyLong_AsLong(page);
    if (value == -1 && PyErr_Occurred()) {
      PyErr_Clear();
      PyErr_Format(PyExc_ValueError, "unknown %s page: %R", side, page);
      return NULL;
    }
    snprintf(number, 24, "%ld", value);
    return number;
  }
  if (!PyUnicode_Check(page)) {
    PyErr_Format(PyExc_TypeError, "the %s page must be a str or an int, not %.100s", side,
                 Py_TYPE(page)->tp_name);
    return NULL;
  }
  Py_ssize_t length;
  const char* text = PyUnicode_AsUTF8AndSize(page, &length);
  if (text == NULL) {
    PyErr_Clear();
  } else if ((size_t)length == strlen(text)) {
    return text;
  }
  PyErr_Format(PyExc_ValueError, "unknown %s page: %R", side, page);
  return NULL;
}

typedef struct {
  PyObject* from;
  PyObject* to;
  int upper, lower, ascii, noPreamble, bom, translit;
  PyObject* fill;
  PyObject* eol;
} Options;

static int refuses(const char* from, const char* to, unsigned flags, const char* fill) {
  tranko_converter* probe = tranko_open2(from, to, flags, fill);
  if (probe == NULL) return errno == ENOMEM ? -1 : 1;
  tranko_close(probe);
  return 0;
}

/* What the library is asked to open: the pages, the flags and the fill as
   text that stays valid while the options' objects live. */
typedef struct {
  const char* from;
  const char* to;
  unsigned flags;
  const char* fill;
  char fromNumber[24], toNumber[24];
} Request;

/* 0, or -1 with TypeError or ValueError set for what no page or option value
   can be. */
static int prepare(const Options* o, Request* r) {
  if ((r->from = pageText(o->from, "input", r->fromNumber)) == NULL) return -1;
  if ((r->to = pageText(o->to, "output", r->toNumber)) == NULL) return -1;
  r->flags = (o->upper ? TRANKO_UPPER : 0) | (o->lower ? TRANKO_LOWER : 0) |
             (o->ascii ? TRANKO_ASCII : 0) | (o->noPreamble ? TRANKO_NO_PREAMBLE : 0) |
             (o->bom ? TRANKO_BOM : 0) | (o->translit ? TRANKO_TRANSLIT : 0);
  if (o->eol != Py_None) {
    static const struct {
      const char* name;
      unsigned flag;
    } kinds[] = {{"lf", TRANKO_EOL_LF}, {"crlf", TRANKO_EOL_CRLF}, {"cr", TRANKO_EOL_CR}};
    if (!PyUnicode_Check(o->eol)) {
      PyErr_Format(PyExc_TypeError, "eol must be a str or None, not %.100s",
                   Py_TYPE(o->eol)->tp_name);
      return -1;
    }
    const char* eol = PyUnicode_AsUTF8(o->eol);
    PyErr_Clear();
    unsigned kind = 0;
    for (size_t i = 0; eol != NULL && i < sizeof kinds / sizeof *kinds; ++i) {
      if (strcmp(eol, kinds[i].name) == 0) kind = kinds[i].flag;
    }
    if (kind == 0) {
      PyErr_Format(PyExc_ValueError, "unknown eol value: %R (\"lf\", \"crlf\" or \"cr\")", o->eol);
      return -1;
    }
    r->flags |= kind;
  }
  r->fill = NULL;
  if (o->fill != Py_None) {
    if (!PyUnicode_Check(o->fill)) {
      PyErr_Format(PyExc_TypeError, "fill must be a str or None, not %.100s",
                   Py_TYPE(o->fill)->tp_name);
      return -1;
    }
    Py_ssize_t length;
    r->fill = PyUnicode_AsUTF8AndSize(o->fill, &length);
    if (r->fill == NULL || (size_t)length != strlen(r->fill)) {
      PyErr_Clear();
      PyErr_Format(PyExc_ValueError,
                   "fill refused: %R (printable ASCII of at most 12 characters, maybe empty)",
                   o->fill);
      return -1;
    }
  }
  return 0;
}

/* Sets the exception for a request the library refused: tries each part
   alone, so that the error names what it was. */
static void explainRefusal(const Options* o, const Request* r) {
  int refused = r->fill != NULL && refuses("utf8", "utf8", 0, r->fill) != 0;
  if (refused) {
    PyErr_Format(PyExc_ValueError,
                 "fill refused: %R (printable ASCII of at most 12 characters, maybe empty)",
                 o->fill);
  } else if ((refused = refuses(r->from, "utf8", 0, NULL)) > 0) {
    PyErr_Format(PyExc_ValueError, "unknown input page: %R", o->from);
  } else if (refused == 0 && (refused = refuses("utf8", r->to, 0, NULL)) > 0) {
    PyErr_Format(PyExc_ValueError, "unknown output page: %R", o->to);
  } else if (refused == 0 && o->bom) {
    PyErr_Format(PyExc_ValueError, "bom needs UTF-8 output, not %R", o->to);
  } else if (refused == 0) {
    PyErr_SetString(PyExc_ValueError, "these options cannot be used together");
  } else {
    PyErr_NoMemory();
  }
}

/* Opens the converter the options ask for; NULL with a Python exception that
   names what was refused. */
static tranko_converter* openConverter(const Options* o) {
  Request r;
  if (prepare(o, &r) != 0) return NULL;
  tranko_converter* c = tranko_open2(r.from, r.to, r.flags, r.fill);
  if (c != NULL) return c;
  if (errno == ENOMEM) return (tranko_converter*)PyErr_NoMemory();
  explainRefusal(o, &r);
  return NULL;
}

#define OPTION_KEYWORDS \
  "upper", "lower", "ascii", "no_preamble", "bom", "translit", "fill", "eol", NULL

/* ---- Feeding and finishing ---- */

typedef enum { Fed, Guessless, Failed } FeedOutcome;

/* Feeds a piece, letting the lock go for a large one. On Failed a Python
   exception is set; Guessless is the failed guess of "auto". */
static FeedOutcome feedPiece(tranko_converter* c, const void* bytes, size_t length, Output* out) {
  int status;
  if (length >= RELEASE_AT) {
    /* Room for about the whole output up front, so that it is rarely resized. */
    const size_t estimate = length + length / 4 + 4096;
    if (out->bytes == NULL && out->length == 0 && estimate >= DIRECT_FROM) {
      if (!grow(out, estimate)) return Failed;
    } else if (out->bytes == NULL && out->scratch != NULL &&
               out->scratch->capacity - out->length < estimate &&
               !growScratch(out->scratch, out->length + estimate)) {
      PyErr_NoMemory();
      return Failed;
    }
    out->released = PyEval_SaveThread();
    status = tranko_feed(c, bytes, length, collect, out);
    PyEval_RestoreThread(out->released);
    out->released = NULL;
  } else {
    status = tranko_feed(c, bytes, length, collect, out);
  }
  if (status == 0) return Fed;
  if (status == 2) return Guessless;
  if (!out->failed) PyErr_NoMemory();
  return Failed;
}

/* The status at the end, or -1 with a Python exception set. */
/* Ends the input, which converts what the converter still holds: for input
   of less than a block, all of it. `fed`: how much it was fed. */
static int finishConversion(tranko_converter* c, Output* out, unsigned long long fed) {
  int status;
  if (fed >= RELEASE_AT) {
    out->released = PyEval_SaveThread();
    status = tranko_finish(c, collect, out);
    PyEval_RestoreThread(out->released);
    out->released = NULL;
  } else {
    status = tranko_finish(c, collect, out);
  }
  if (status >= 0) return status;
  if (!out->failed) PyErr_NoMemory();
  return -1;
}

static PyObject* countsObject(const struct tranko_counts* have) {
  const struct tranko_counts counts = *have;
  PyObject* result = PyStructSequence_New(&CountsType);
  if (result == NULL) return NULL;
  const uint64_t values[] = {counts.non_alphabet, counts.collisions, counts.unconvertible};
  for (int i = 0; i < 3; ++i) {
    PyObject* value = PyLong_FromUnsignedLongLong(values[i]);
    if (value == NULL) {
      Py_DECREF(result);
      return NULL;
    }
    PyStructSequence_SET_ITEM(result, i, value);
  }
  return result;
}

static PyObject* replacementsObject(const struct tranko_replacements* have) {
  const struct tranko_replacements replacements = *have;
  PyObject* result = PyStructSequence_New(&ReplacementsType);
  if (result == NULL) return NULL;
  const uint64_t values[] = {replacements.transliterated, replacements.filled};
  for (int i = 0; i < 2; ++i) {
    PyObject* value = PyLong_FromUnsignedLongLong(values[i]);
    if (value == NULL) {
      Py_DECREF(result);
      return NULL;
    }
    PyStructSequence_SET_ITEM(result, i, value);
  }
  return result;
}

static PyObject* countsOf(const tranko_converter* c) {
  struct tranko_counts counts;
  tranko_get_counts(c, &counts);
  return countsObject(&counts);
}

static PyObject* replacementsOf(const tranko_converter* c) {
  struct tranko_replacements replacements;
  tranko_get_replacements(c, &replacements);
  return replacementsObject(&replacements);
}

static PyObject* pageObject(const char* page) {
  if (page == NULL || page[0] == '\0') Py_RETURN_NONE;
  return PyUnicode_FromString(page);
}

static PyObject* inputPageOf(const tranko_converter* c) {
  return pageObject(tranko_input_page(c));
}

/* What a conversion ended with, kept past the converter's closing. */
typedef struct {
  struct tranko_counts counts;
  struct tranko_replacements replacements;
  char inputPage[32]; /* empty when unknown */
} Summary;

static void summarize(const tranko_converter* c, Summary* summary) {
  tranko_get_counts(c, &summary->counts);
  tranko_get_replacements(c, &summary->replacements);
  const char* page = tranko_input_page(c);
  snprintf(summary->inputPage, sizeof summary->inputPage, "%s", page ? page : "");
}

/* A bytes-like object's bytes; a str is refused, as it has no one coding. */
static int bytesOf(PyObject* data, Py_buffer* view) {
  if (PyUnicode_Check(data)) {
    PyErr_SetString(PyExc_TypeError, "data must be a bytes-like object, not str");
    return -1;
  }
  return PyObject_GetBuffer(data, view, PyBUF_SIMPLE);
}

/* ---- tranko.convert ---- */

static PyObject* convert(PyObject* module, PyObject* args, PyObject* kwargs) {
  (void)module;
  static char* keywords[] = {"data", "from_page", "to_page", OPTION_KEYWORDS};
  PyObject* data;
  Options o = {.fill = Py_None, .eol = Py_None};
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|$ppppppOO:convert", keywords, &data, &o.from,
                                   &o.to, &o.upper, &o.lower, &o.ascii, &o.noPreamble, &o.bom,
                                   &o.translit, &o.fill, &o.eol)) {
    return NULL;
  }
  Py_buffer view;
  if (bytesOf(data, &view) != 0) return NULL;
  Request r;
  if (prepare(&o, &r) != 0) {
    PyBuffer_Release(&view);
    return NULL;
  }
  /* Opening, feeding and finishing all run with the lock let go: for a small
     input the opening is as much work as the conversion. */
  const size_t length = (size_t)view.len;
  Scratch scratch = {0};
  Output out = {.scratch = &scratch};
  int status = -1, refusal = 0;
  Summary summary;
  out.released = PyEval_SaveThread();
  tranko_converter* c = tranko_open2(r.from, r.to, r.flags, r.fill);
  if (c == NULL) {
    refusal = errno;
  } else {
    /* Room for about the whole output up front, so that it is rarely resized. */
    const size_t estimate = length + length / 4 + 4096;
    int room = 1;
    if (estimate >= DIRECT_FROM) {
      out.failed = !(room = grow(&out, estimate));
    } else {
      (void)growScratch(&scratch, estimate); /* if it fails, collect tries again */
    }
    if (room) status = tranko_feed(c, view.buf, length, collect, &out);
    if (status == 0) status = tranko_finish(c, collect, &out);
    summarize(c, &summary);
    tranko_close(c);
  }
  PyEval_RestoreThread(out.released);
  out.released = NULL;
  if (c == NULL) {
    PyBuffer_Release(&view);
    if (refusal == ENOMEM) return PyErr_NoMemory();
    explainRefusal(&o, &r);
    return NULL;
  }
  if (status == 2) dropOutput(&out);
  if (status < 0 && !out.failed) PyErr_NoMemory();
  PyBuffer_Release(&view);
  PyObject* result = NULL;
  if (status >= 0 && (result = PyStructSequence_New(&ResultType)) != NULL) {
    PyObject* items[] = {taken(&out), PyLong_FromLong(status), pageObject(summary.inputPage),
                         countsObject(&summary.counts), replacementsObject(&summary.replacements)};
    for (int i = 0; i < 5; ++i) {
      if (items[i] == NULL) Py_CLEAR(result);
    }
    for (int i = 0; i < 5; ++i) {
      if (result != NULL) {
        PyStructSequence_SET_ITEM(result, i, items[i]);
      } else {
        Py_XDECREF(items[i]);
      }
    }
  }
  dropOutput(&out);
  free(scratch.bytes);
  return result;
}

/* ---- tranko.Converter ---- */

typedef struct {
  PyObject_HEAD tranko_converter* c;
  int status;             /* -1 while open; the final status after; -2 after an error */
  int busy;               /* a feed or finish is running, maybe with the lock let go */
  Scratch scratch;        /* the output of each piece, before it is copied out */
  unsigned long long fed; /* bytes fed since it was opened */
} ConverterObject;

static int converterInit(PyObject* self, PyObject* args, PyObject* kwargs) {
  ConverterObject* converter = (ConverterObject*)self;
  static char* keywords[] = {"from_page", "to_page", OPTION_KEYWORDS};
  Options o = {.fill = Py_None, .eol = Py_None};
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|$ppppppOO:Converter", keywords, &o.from, &o.to,
                                   &o.upper, &o.lower, &o.ascii, &o.noPreamble, &o.bom, &o.translit,
                                   &o.fill, &o.eol)) {
    return -1;
  }
  if (converter->busy) {
    PyErr_SetString(PyExc_RuntimeError, "the converter is in use by another thread");
    return -1;
  }
  tranko_converter* c = openConverter(&o);
  if (c == NULL) return -1;
  tranko_close(converter->c);
  converter->c = c;
  converter->status = -1;
  converter->fed = 0;
  return 0;
}

static void converterDealloc(PyObject* self) {
  tranko_close(((ConverterObject*)self)->c);
  free(((ConverterObject*)self)->scratch.bytes);
  Py_TYPE(self)->tp_free(self);
}

/* 1 when the converter takes input now; 0 when it has ended and a call gives
   no more; -1 with an exception set. */
static int takesInput(ConverterObject* converter) {
  if (converter->c == NULL) {
    PyErr_SetString(PyExc_ValueError, "the converter was not opened");
    return -1;
  }
  if (converter->busy) {
    PyErr_SetString(PyExc_RuntimeError, "the converter is in use by another thread");
    return -1;
  }
  if (converter->status == -2) {
    PyErr_SetString(PyExc_ValueError, "the converter stopped on an error");
    return -1;
  }
  if (converter->status == 2) return 0; /* the guess failed: no output, ever */
  if (converter->status >= 0) {
    PyErr_SetString(PyExc_ValueError, "the conversion is finished");
    return -1;
  }
  return 1;
}

static PyObject* converterFeed(PyObject* self, PyObject* data) {
  ConverterObject* converter = (ConverterObject*)self;
  Py_buffer view;
  if (bytesOf(data, &view) != 0) return NULL;
  const int open = takesInput(converter);
  if (open <= 0) {
    PyBuffer_Release(&view);
    return open == 0 ? PyBytes_FromStringAndSize(NULL, 0) : NULL;
  }
  Output out = {.scratch = &converter->scratch};
  converter->busy = 1;
  const FeedOutcome outcome = feedPiece(converter->c, view.buf, (size_t)view.len, &out);
  converter->busy = 0;
  converter->fed += (unsigned long long)view.len;
  PyBuffer_Release(&view);
  if (outcome == Failed) {
    converter->status = -2;
    dropOutput(&out);
    return NULL;
  }
  if (outcome == Guessless) {
    converter->status = 2;
    dropOutput(&out);
  }
  return taken(&out);
}

static PyObject* converterFinish(PyObject* self, PyObject* unused) {
  (void)unused;
  ConverterObject* converter = (ConverterObject*)self;
  const int open = takesInput(converter);
  if (open <= 0) return open == 0 ? PyBytes_FromStringAndSize(NULL, 0) : NULL;
  Output out = {.scratch = &converter->scratch};
  converter->busy = 1;
  const int status = finishConversion(converter->c, &out, converter->fed);
  converter->busy = 0;
  if (status < 0) {
    converter->status = -2;
    dropOutput(&out);
    return NULL;
  }
  converter->status = status;
  if (status == 2) dropOutput(&out);
  return taken(&out);
}

static int converterReady(ConverterObject* converter) {
  if (converter->c != NULL) return 1;
  PyErr_SetString(PyExc_ValueError, "the converter was not opened");
  return 0;
}

static PyObject* converterStatus(PyObject* self, void* unused) {
  (void)unused;
  const ConverterObject* converter = (const ConverterObject*)self;
  if (converter->c == NULL || converter->status < 0) Py_RETURN_NONE;
  const int status = converter->status;
  return PyLong_FromLong(status);
}

static PyObject* converterCounts(PyObject* self, void* unused) {
  (void)unused;
  ConverterObject* converter = (ConverterObject*)self;
  return converterReady(converter) ? countsOf(converter->c) : NULL;
}

static PyObject* converterReplacements(PyObject* self, void* unused) {
  (void)unused;
  ConverterObject* converter = (ConverterObject*)self;
  return converterReady(converter) ? replacementsOf(converter->c) : NULL;
}

static PyObject* converterInputPage(PyObject* self, void* unused) {
  (void)unused;
  ConverterObject* converter = (ConverterObject*)self;
  return converterReady(converter) ? inputPageOf(converter->c) : NULL;
}

static PyMethodDef converterMethods[] = {
    {"feed", converterFeed, METH_O,
     "feed(data) -> bytes: converts the next piece of input and gives what is ready."},
    {"finish", converterFinish, METH_NOARGS,
     "finish() -> bytes: ends the input and gives the rest; then status is known."},
    {NULL, NULL, 0, NULL}};

static PyGetSetDef converterGetters[] = {
    {"status", converterStatus, NULL,
     "the program's exit status once finished (0, 5, 6; 2 for a failed guess), else None", NULL},
    {"counts", converterCounts, NULL, "tranko.Counts so far", NULL},
    {"replacements", converterReplacements, NULL, "tranko.Replacements so far", NULL},
    {"input_page", converterInputPage, NULL,
     "the input page's short name, once known (for \"auto\", once guessed), else None", NULL},
    {NULL, NULL, NULL, NULL, NULL}};

static PyTypeObject ConverterType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "tranko.Converter",
    .tp_basicsize = sizeof(ConverterObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc =
        "Converter(from_page, to_page, *, upper=False, lower=False, ascii=False,\n"
        "          no_preamble=False, bom=False, translit=False, fill=None, eol=None)\n\n"
        "Converts a stream fed in pieces; any split of the input gives the same output.",
    .tp_new = PyType_GenericNew,
    .tp_init = converterInit,
    .tp_dealloc = converterDealloc,
    .tp_methods = converterMethods,
    .tp_getset = converterGetters,
};

/* ---- tranko.guess, the page list ---- */

static PyObject* guess(PyObject* module, PyObject* data) {
  (void)module;
  Py_buffer view;
  if (bytesOf(data, &view) != 0) return NULL;
  const char* name;
  Py_BEGIN_ALLOW_THREADS;
  name = tranko_guess(view.buf, (size_t)view.len);
  Py_END_ALLOW_THREADS;
  PyBuffer_Release(&view);
  if (name == NULL) return PyErr_NoMemory();
  return PyUnicode_FromString(name);
}

static PyObject* pageList(void) {
  unsigned count = 0;
  while (tranko_page_name(count, 0) != NULL) ++count;
  PyObject* pages = PyTuple_New(count);
  for (unsigned page = 0; pages != NULL && page < count; ++page) {
    PyObject* names = PyList_New(0);
    for (unsigned which = 1; names != NULL && tranko_page_name(page, which) != NULL; ++which) {
      PyObject* name = PyUnicode_FromString(tranko_page_name(page, which));
      if (name == NULL || PyList_Append(names, name) != 0) Py_CLEAR(names);
      Py_XDECREF(name);
    }
    PyObject* entry = PyStructSequence_New(&PageType);
    const int number = tranko_page_number(page);
    PyObject* items[] = {number >= 0 ? PyLong_FromLong(number) : Py_NewRef(Py_None),
                         PyUnicode_FromString(tranko_page_name(page, 0)),
                         names ? PyList_AsTuple(names) : NULL};
    Py_XDECREF(names);
    for (int i = 0; i < 3; ++i) {
      if (items[i] == NULL) Py_CLEAR(entry);
    }
    for (int i = 0; i < 3; ++i) {
      if (entry != NULL) {
        PyStructSequence_SET_ITEM(entry, i, items[i]);
      } else {
        Py_XDECREF(items[i]);
      }
    }
    if (entry == NULL) {
      Py_CLEAR(pages);
    } else {
      PyTuple_SET_ITEM(pages, page, entry);
    }
  }
  return pages;
}

static PyMethodDef moduleMethods[] = {
    {"convert", (PyCFunction)(void (*)(void))convert, METH_VARARGS | METH_KEYWORDS,
     "convert(data, from_page, to_page, *, upper=False, lower=False, ascii=False,\n"
     "        no_preamble=False, bom=False, translit=False, fill=None, eol=None)\n"
     "-> tranko.Result\n\nConverts bytes as tranko -i from_page -o to_page does a file."},
    {"guess", guess, METH_O, "guess(data) -> str: what tranko --guess prints for these bytes."},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef moduleDef = {
    PyModuleDef_HEAD_INIT,
    .m_name = "tranko._tranko",
    .m_doc = "Czech and Slovak text between coding pages: the converter of tranko.",
    .m_size = -1,
    .m_methods = moduleMethods,
};

PyMODINIT_FUNC PyInit__tranko(void) {
  PyObject* module = PyModule_Create(&moduleDef);
  if (module == NULL) return NULL;
  struct {
    PyTypeObject* type;
    PyStructSequence_Desc* desc;
    const char* name;
  } sequences[] = {{&CountsType, &countsDesc, "Counts"},
                   {&ReplacementsType, &replacementsDesc, "Replacements"},
                   {&ResultType, &resultDesc, "Result"},
                   {&PageType, &pageDesc, "Page"}};
  for (size_t i = 0; i < sizeof sequences / sizeof *sequences; ++i) {
    if (PyStructSequence_InitType2(sequences[i].type, sequences[i].desc) != 0 ||
        PyModule_AddObjectRef(module, sequences[i].name, (PyObject*)sequences[i].type) != 0) {
      Py_DECREF(module);
      return NULL;
    }
  }
  PyObject* pages = pageList();
  if (PyType_Ready(&ConverterType) != 0 ||
      PyModule_AddObjectRef(module, "Converter", (PyObject*)&ConverterType) != 0 ||
      PyModule_AddStringConstant(module, "version", tranko_version()) != 0 || pages == NULL ||
      PyModule_AddObject(module, "pages", pages) != 0) {
    Py_XDECREF(pages);
    Py_DECREF(module);
    return NULL;
  }
  return module;
}
