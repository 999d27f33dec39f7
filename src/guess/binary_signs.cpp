#include "guess/binary_signs.h"

#include <array>
#include <string_view>

namespace tranko::guess {
namespace {

using namespace std::string_view_literals;

// How many control characters a text may hold: a DOS end-of-file mark, a
// stray bell or backspace of a terminal log.
constexpr std::size_t kFewControls = 8;

// The first bytes of binary formats that may otherwise pass for text: most
// hold a NUL byte or controls soon after, but compressed data need not.
constexpr std::array kBinaryStarts = {
    "\x1F\x8B"sv,                          // gzip
    "\x1F\x9D"sv,                          // compress
    "BZh"sv,                               // bzip2
    "\xFD\x37zXZ"sv,                       // xz
    "\x28\xB5\x2F\xFD"sv,                  // zstd
    "7z\xBC\xAF\x27\x1C"sv,                // 7-Zip
    "PK\x03\x04"sv,                        // zip, and the office formats built on it
    "PK\x05\x06"sv,                        // an empty zip
    "Rar!\x1A\x07"sv,                      // RAR
    "%PDF-"sv,                             // PDF
    "\x89PNG\r\n\x1A\n"sv,                 // PNG
    "\xFF\xD8\xFF"sv,                      // JPEG
    "GIF87a"sv,                            // GIF
    "GIF89a"sv,                            // GIF
    "\x7F\x45LF"sv,                        // ELF
    "\xCA\xFE\xBA\xBE"sv,                  // Java class, Mach-O universal
    "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv,  // the old office formats
    "OggS"sv,                              // Ogg
    "fLaC"sv,                              // FLAC
    "RIFF"sv,                              // WAV, AVI, WebP
};

bool isControl(std::uint8_t b) {
  const bool allowed = b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == 0x1B;
  return (b < 0x20 && !allowed) || b == 0x7F;
}

}  // namespace

bool looksBinary(std::span<const std::uint8_t> bytes) {
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const std::string_view start : kBinaryStarts) {
    if (head.starts_with(start)) return true;
  }
  std::size_t controls = 0;
  for (const std::uint8_t b : bytes) {
    if (b == 0) return true;
    controls += isControl(b);
  }
  return controls > kFewControls;
}

}  // namespace tranko::guess
