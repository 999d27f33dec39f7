// The page guesser on any bytes in memory, as the whole text and as the first
// block of a longer one: it must not crash, and its verdict must agree with
// what the bytes are. A text with a NUL byte is binary; a text without a byte
// above 127, without a backslash and without tranko's TeX preamble is ascii
// or binary; a text named UTF-8 is well-formed UTF-8 throughout; the same
// bytes get the same verdict again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "codepages/pages.h"
#include "codepages/utf8.h"
#include "guess/page_guess.h"
#include "tex/preamble.h"

namespace {

using tranko::guess::Guess;
using tranko::guess::Verdict;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

bool wellFormedUtf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const tranko::Utf8Character c = tranko::decodeUtf8(bytes.data() + i, bytes.size() - i);
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

void checkGuess(std::span<const std::uint8_t> bytes, bool complete) {
  const Guess guess = tranko::guess::guessPage(bytes, complete);
  const Guess again = tranko::guess::guessPage(bytes, complete);
  check(guess.verdict == again.verdict && guess.page == again.page, "a guess that changes");
  check(!tranko::guess::guessName(guess).empty(), "a guess without a name");
  const bool nul = std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
  check(!nul || guess.verdict == Verdict::Binary, "a text with a NUL byte that is not binary");
  // tranko's TeX preamble (its end marker on a line of its own) makes even
  // plain text TeX.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool plain = text.find(tranko::kPreambleEndMarker) == std::string_view::npos;
  for (const std::uint8_t b : bytes) plain &= b < 0x80 && b != '\\';
  check(!plain || guess.verdict == Verdict::Ascii || guess.verdict == Verdict::Binary,
        "plain ASCII that is neither ascii nor binary");
  // Of a text cut short, only its whole lines count: a cut sequence at the
  // end is no fault.
  if (complete && guess.verdict == Verdict::Page && guess.page == tranko::kUtf8Page) {
    check(wellFormedUtf8(bytes), "malformed UTF-8 named utf8");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  checkGuess(bytes, true);
  checkGuess(bytes, false);
  return 0;
}
