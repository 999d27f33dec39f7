// LaTeX input: the commands of the characters beyond ASCII, in the forms
// people write them, read back as UTF-8; every other command, `--` and
// `---` are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tranko {

// While more input follows, the reader leaves this many bytes at the end of
// what it has for the next call, so that no command it reads is cut.
inline constexpr std::size_t kLatexLookahead = 256;

// How far one call of the reader got.
struct LatexRead {
  std::size_t position = 0;  // the first input byte not read
  std::size_t produced = 0;  // bytes of UTF-8 put into the output
};

// Reads the input from the position into `out`, from its start, which has
// room for as many bytes as the input has left: no command is shorter than
// the UTF-8 of its character. Bytes other than those of a command are copied
// as they are; the output holds whole UTF-8 characters wherever the input does.
LatexRead readLatex(std::span<const std::uint8_t> input, std::size_t position, bool more,
                    std::uint8_t* out);

// The same, and for each byte put into `out` the index in the input of the
// byte it was copied from, or of the first byte of the command it was read
// from, into `sources`, which has as much room as `out`.
LatexRead readLatex(std::span<const std::uint8_t> input, std::size_t position, bool more,
                    std::uint8_t* out, std::uint32_t* sources);

}  // namespace tranko
