// The C interface as the browser module calls it: a converter that keeps
// the output of each call in a buffer of its own, for the page to copy out,
// and counts as doubles, since JavaScript reads no 64-bit integers from here.
#include <cstddef>
#include <vector>

#include "api/problems.h"
#include "api/tranko.h"

namespace {

struct WebConverter {
  tranko_converter* converter = nullptr;
  std::vector<unsigned char> output;
};

int keep(void* context, const unsigned char* bytes, size_t length) {
  auto& output = static_cast<WebConverter*>(context)->output;
  output.insert(output.end(), bytes, bytes + length);
  return 0;
}

}  // namespace

extern "C" {

// fill: NULL for none. findProblems: which characters made the counts, and
// where, as -v shows them (a slower pass of its own).
WebConverter* web_open(const char* from, const char* to, unsigned flags, const char* fill,
                       int findProblems) {
  tranko_converter* converter = findProblems != 0
                                    ? tranko::openFindingProblems(from, to, flags, fill)
                                    : tranko_open2(from, to, flags, fill);
  if (converter == nullptr) return nullptr;
  return new WebConverter{converter, {}};
}

// The output of one call stays until the next.
int web_feed(WebConverter* w, const void* bytes, size_t length) {
  w->output.clear();
  return tranko_feed(w->converter, bytes, length, keep, w);
}

int web_finish(WebConverter* w) {
  w->output.clear();
  return tranko_finish(w->converter, keep, w);
}

const unsigned char* web_output(const WebConverter* w) {
  return w->output.data();
}

size_t web_output_size(const WebConverter* w) {
  return w->output.size();
}

// 0 the characters passed through, 1 the collisions, 2 the unconvertible,
// 3 those written as the nearest the page has, 4 those written as the fill.
double web_count(const WebConverter* w, int which) {
  tranko_counts counts{};
  tranko_get_counts(w->converter, &counts);
  tranko_replacements replacements{};
  tranko_get_replacements(w->converter, &replacements);
  const uint64_t value = which == 0   ? counts.non_alphabet
                         : which == 1 ? counts.collisions
                         : which == 2 ? counts.unconvertible
                         : which == 3 ? replacements.transliterated
                                      : replacements.filled;
  return static_cast<double>(value);
}

// For a kind of problem (in the order of tranko::ProblemKind): 0 its count,
// 1 the line and 2 the column of the first, 3 how many characters are
// named, 4 whether more were seen.
double web_problem(const WebConverter* w, int kind, int which) {
  if (kind < 0 || kind >= static_cast<int>(tranko::kProblemKinds)) return 0;
  const tranko::ProblemRecord& record =
      tranko::problemsOf(*w->converter).record(static_cast<tranko::ProblemKind>(kind));
  const uint64_t value = which == 0   ? record.count
                         : which == 1 ? record.first.line
                         : which == 2 ? record.first.column
                         : which == 3 ? record.exampleCount
                                      : static_cast<uint64_t>(record.moreExamples);
  return static_cast<double>(value);
}

// A named character of a kind: with `byte` set the byte it was read from,
// -1 when it is named by its code point; else its code point, 0 when the
// byte stands for none.
double web_problem_character(const WebConverter* w, int kind, int index, int byte) {
  if (kind < 0 || kind >= static_cast<int>(tranko::kProblemKinds)) return -1;
  const tranko::ProblemRecord& record =
      tranko::problemsOf(*w->converter).record(static_cast<tranko::ProblemKind>(kind));
  if (index < 0 || index >= record.exampleCount) return -1;
  const tranko::ProblemCharacter& character = record.examples[index];
  if (byte == 0) return static_cast<double>(character.character);
  return character.isByte ? static_cast<double>(character.byte) : -1.0;
}

const char* web_input_page(const WebConverter* w) {
  return tranko_input_page(w->converter);
}

void web_close(WebConverter* w) {
  if (w == nullptr) return;
  tranko_close(w->converter);
  delete w;
}

}  // extern "C"
