// The C interface as the browser module calls it: a converter that keeps
// the output of each call in a buffer of its own, for the page to copy out,
// and counts as doubles, since JavaScript reads no 64-bit integers from here.
#include <cstddef>
#include <vector>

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

// fill: NULL for none.
WebConverter* web_open(const char* from, const char* to, unsigned flags, const char* fill) {
  tranko_converter* converter = tranko_open2(from, to, flags, fill);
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

const char* web_input_page(const WebConverter* w) {
  return tranko_input_page(w->converter);
}

void web_close(WebConverter* w) {
  if (w == nullptr) return;
  tranko_close(w->converter);
  delete w;
}

}  // extern "C"
