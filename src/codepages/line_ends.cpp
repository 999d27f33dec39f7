#include "codepages/line_ends.h"

#include <cstring>
#include <string_view>

#include "codepages/word_bytes.h"

namespace tranko {
namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

// The index of the first CR or LF from `from` on, or the text's size. Text
// runs a word at a time: lines are long and their ends few.
std::size_t nextLineByte(const std::uint8_t* text, std::size_t from, std::size_t size) {
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t word = loadWord(text + i);
    std::uint64_t marked = bytesEqualTo(word, kCr) | bytesEqualTo(word, kLf);
    if (marked != 0) return i + takeMarkedByte(marked);
  }
  while (i < size && text[i] != kCr && text[i] != kLf) ++i;
  return i;
}

std::string_view textOf(LineEnd target) {
  switch (target) {
    case LineEnd::Lf:
      return "\n";
    case LineEnd::Cr:
      return "\r";
    case LineEnd::CrLf:
    case LineEnd::Kept:
      break;
  }
  return "\r\n";
}

// Walks the line ends of a piece: calls `lineEnd(at, length, same)` for each,
// with the bytes it takes and whether they already are the target's, until
// it gives false. A CR at the piece's end is a whole line end (with CR LF its
// LF is written with it); an LF that begins the piece after such a CR was
// written with the CR and is one of `length` 1 whose line end is empty,
// which the call is told by `same` false and `at` 0 with the state's CR.
template <typename LineEndCall>
void walkLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state,
                  LineEndCall lineEnd) {
  const std::uint8_t* in = text.data();
  const std::size_t size = text.size();
  std::size_t p = 0;
  if (state.afterCarriageReturn && size > 0 && in[0] == kLf) {
    if (!lineEnd(0, 1, false)) return;
    p = 1;
  }
  for (p = nextLineByte(in, p, size); p < size; p = nextLineByte(in, p, size)) {
    std::size_t length = 1;
    bool same;
    if (in[p] == kLf) {
      same = target == LineEnd::Lf;
    } else if (p + 1 < size && in[p + 1] == kLf) {
      length = 2;
      same = target == LineEnd::CrLf;
    } else {
      same = target == LineEnd::Cr;
    }
    if (!lineEnd(p, length, same)) return;
    p += length;
  }
}

}  // namespace

bool keepsLineEnds(std::span<const std::uint8_t> text, LineEnd target, LineEndState state) {
  if (target == LineEnd::Kept) return true;
  bool kept = true;
  walkLineEnds(text, target, state, [&](std::size_t, std::size_t, bool same) {
    kept = same;
    return kept;
  });
  return kept;
}

std::size_t convertLineEnds(std::span<const std::uint8_t> text, std::uint8_t* out, LineEnd target,
                            LineEndState& state) {
  const std::string_view end = textOf(target);
  const bool joined = state.afterCarriageReturn;
  std::size_t written = 0;
  std::size_t copied = 0;  // the text before this index is written
  walkLineEnds(text, target, state, [&](std::size_t at, std::size_t length, bool) {
    std::memcpy(out + written, text.data() + copied, at - copied);
    written += at - copied;
    // The LF of a CR written with the piece before writes nothing.
    if (!(joined && at == 0 && text[0] == kLf)) {
      std::memcpy(out + written, end.data(), end.size());
      written += end.size();
    }
    copied = at + length;
    return true;
  });
  std::memcpy(out + written, text.data() + copied, text.size() - copied);
  written += text.size() - copied;
  state = stateAfter(text, state);
  return written;
}

}  // namespace tranko
