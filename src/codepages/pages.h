// The coding pages: their identifiers, the names the command line accepts
// for them, and the names messages show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tranko {

// Pages 0 to 6 are also known by their numbers; the pages after them have
// names only, so their identifiers are never read as numbers.
inline constexpr std::uint8_t kTeXPage = 0;
inline constexpr std::uint8_t kFirstPage = 1;  // the byte pages are 1 to 8
inline constexpr std::uint8_t kKamenickyPage = 1;
inline constexpr std::uint8_t kPcLatin2Page = 2;
inline constexpr std::uint8_t kIsoLatin2Page = 3;
inline constexpr std::uint8_t kKoi8Page = 4;
inline constexpr std::uint8_t kIbm852Page = 5;
inline constexpr std::uint8_t kCorkPage = 6;
inline constexpr std::uint8_t kLastNumberedPage = 6;
inline constexpr std::uint8_t kCp1250Page = 7;
inline constexpr std::uint8_t kMacCePage = 8;
inline constexpr std::uint8_t kLastBytePage = kMacCePage;
inline constexpr std::uint8_t kUtf8Page = 9;
// LaTeX's commands, read and written through UTF-8.
inline constexpr std::uint8_t kLatexPage = 10;
inline constexpr std::uint8_t kPageCount = 11;
// The pages the kernels convert; LaTeX is read and written through UTF-8.
inline constexpr std::uint8_t kKernelPageCount = kUtf8Page + 1;
// The pages that the guess weighs: LaTeX source reads as ASCII, so the
// guess leaves it to the user to name.
inline constexpr std::uint8_t kGuessedPageCount = kKernelPageCount;
// Not a page: the input page is to be guessed from the text.
inline constexpr std::uint8_t kAutoPage = 253;
inline constexpr std::string_view kAutoPageName = "auto";

constexpr bool isBytePage(std::uint8_t page) {
  return page >= kFirstPage && page <= kLastBytePage;
}

struct PageNames {
  std::string_view display;               // in messages and in the help
  std::array<std::string_view, 3> names;  // on the command line, in any case; the first is short
};

// Indexed by the page identifier.
inline constexpr std::array<PageNames, kPageCount> kPageNames = {{
    {"TeX sequences", {"tex"}},
    {"Kamenicky", {"kam", "kamenicky", "keybcs2"}},
    {"PC-Latin 2", {"pc2", "cp852"}},
    {"ISO8859-Latin 2", {"il2", "latin2", "iso-8859-2"}},
    {"KOI8", {"koi8", "koi8-cs"}},
    {"IBM page 852", {"pc2alt"}},
    {"Cork scheme", {"cork", "t1"}},
    {"Windows-1250", {"cp1250", "windows-1250"}},
    {"Mac Central European", {"macce", "mac-centraleurope"}},
    {"UTF-8", {"utf8", "utf-8"}},
    {"LaTeX commands", {"latex"}},
}};

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The page that has this name, in any case.
constexpr std::optional<std::uint8_t> pageNamed(std::string_view name) {
  for (std::uint8_t page = 0; page < kPageCount; ++page) {
    for (std::string_view known : kPageNames[page].names) {
      if (!known.empty() && equalIgnoringCase(known, name)) return page;
    }
  }
  return std::nullopt;
}

}  // namespace tranko
