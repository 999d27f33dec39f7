// The definitions preamble that heads every TeX output, and its recognition
// at the start of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tranko {

// Defines the soft-letter macros that the TeX sequences use; its last line is
// the end marker, followed by an empty line.
inline constexpr std::string_view kPreamble =
    "\\def\\softd{{\\leavevmode\\setbox1=\\hbox{d}%\r\n"
    "\\hbox to 1.05\\wd1{d\\kern-0.4ex{\\char039}\\hss}}}%tranko\r\n"
    "\\def\\softt{{\\leavevmode\\setbox1=\\hbox{t}%\r\n"
    "\\hbox to \\wd1{t\\kern-0.6ex{\\char039}\\hss}}}%tranko\r\n"
    "\\def\\softl{l\\kern-0.45ex\\raise0.1ex\\hbox{'}\\kern-0.10ex}%tranko\r\n"
    "\\def\\softL{L\\kern-0.8ex\\raise0.1ex\\hbox{'}\\kern0.1ex}%tranko\r\n"
    "% endofdefsfromtranko %\r\n"
    "\r\n";
inline constexpr std::string_view kPreambleEndMarker = "% endofdefsfromtranko %";

// The index of the first byte after a preamble whose end marker stands as a
// whole line among the first nine lines of the input, if there is one. Lines
// end with CR LF as the preamble writes them, or with CR or LF alone.
std::optional<std::size_t> findPreambleEnd(std::span<const std::uint8_t> input);

}  // namespace tranko
