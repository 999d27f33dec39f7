// The pages a text can once have been read as or written in, for the repair:
// tranko's byte pages and UTF-8, and the Western pages that were often taken
// for them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tranko::guess {

// The Western pages have identifiers of their own, past tranko's pages.
inline constexpr std::uint8_t kIso8859_1Page = 100;
inline constexpr std::uint8_t kCp1252Page = 101;
inline constexpr std::uint8_t kCp437Page = 102;

// The pages a text can have been read as, in the order the repair tries them.
inline constexpr std::uint8_t kMisreadPages[] = {
    7, 3, kCp1252Page, kIso8859_1Page, kCp437Page, 2, 1, 5, 4, 8, 6};
// The pages a text can have been written in, UTF-8 first.
inline constexpr std::uint8_t kWrittenPages[] = {9, 7, 3, 2, 1, 5, 4, 8, 6};

// The short name of a page: tranko's, or "iso-8859-1", "cp1252", "cp437".
std::string_view repairPageName(std::uint8_t page);

// The characters of the bytes in the page (a byte page, a Western page or
// UTF-8), as a program that once read them would have taken them: a byte
// from 0x80 to 0x9F that has no character in the page is the C1 control of
// its value, as system converters read it. False when another byte has no
// character, or when they are no UTF-8 (a sequence cut short by the end of
// bytes that are not `complete` is left out).
bool charactersOf(std::uint8_t page, std::span<const std::uint8_t> bytes, bool complete,
                  std::vector<char32_t>& out);

// The bytes of the characters in the page; false when one has none there.
bool bytesOf(std::uint8_t page, std::span<const char32_t> characters,
             std::vector<std::uint8_t>& out);

}  // namespace tranko::guess
