// The readings the repair undoes a chain by, and how a chain is named.
#include "guess/repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codepages/pages.h"
#include "guess/repair_pages.h"

namespace tranko::guess {
namespace {

// Every byte a page reads goes back to itself: the chain is undone exactly.
// A byte from 0x80 to 0x9F that the page lacks reads as its C1 control; any
// other byte it lacks makes the text none of the page's.
TEST(RepairPages, EveryByteReadGoesBackToItself) {
  for (const std::uint8_t page : kMisreadPages) {
    SCOPED_TRACE(repairPageName(page));
    std::vector<char32_t> characters;
    std::vector<std::uint8_t> back;
    for (unsigned b = 0x80; b < 0x100; ++b) {
      const std::vector<std::uint8_t> one = {static_cast<std::uint8_t>(b)};
      if (!charactersOf(page, one, true, characters)) {
        EXPECT_GE(b, 0xA0u) << b;
        continue;
      }
      ASSERT_TRUE(bytesOf(page, characters, back)) << b;
      EXPECT_EQ(back, one) << b;
    }
  }
  // Windows-1250 lacks 0x81: it reads as U+0081.
  std::vector<char32_t> characters;
  ASSERT_TRUE(charactersOf(kCp1250Page, std::vector<std::uint8_t>{0x81}, true, characters));
  EXPECT_EQ(characters, std::vector<char32_t>{0x81});
}

// A UTF-8 character that the end of the bytes at hand cuts short is left for
// the bytes that follow; at the end of the text it is no UTF-8.
TEST(RepairPages, Utf8CutShortOnlyBeforeTheEnd) {
  const std::vector<std::uint8_t> cut = {'a', 0xC5};
  std::vector<char32_t> characters;
  EXPECT_TRUE(charactersOf(kUtf8Page, cut, false, characters));
  EXPECT_EQ(characters, std::vector<char32_t>{'a'});
  EXPECT_FALSE(charactersOf(kUtf8Page, cut, true, characters));
  EXPECT_FALSE(charactersOf(kUtf8Page, std::vector<std::uint8_t>{0x80, 'a'}, false, characters));
}

TEST(Repair, ChainNames) {
  struct Case {
    Repair repair;
    const char* name;
  };
  const Case cases[] = {
      {{kUtf8Page, {{kUtf8Page, kCp1250Page}}}, "once utf8 read as cp1250"},
      {{kUtf8Page, {{kIsoLatin2Page, kCp1250Page}}}, "once il2 read as cp1250"},
      {{kUtf8Page, {{kUtf8Page, kCp1252Page}, {kUtf8Page, kCp1252Page}}},
       "twice utf8 read as cp1252"},
      {{kUtf8Page, {{kUtf8Page, kIso8859_1Page}, {kUtf8Page, kCp1252Page}}},
       "once utf8 read as iso-8859-1, once utf8 read as cp1252"},
      {{kCp1250Page, {{kKamenickyPage, kCp437Page}}}, "once kam read as cp437"},
  };
  for (const Case& c : cases) EXPECT_EQ(repairName(c.repair), c.name);
}

// What no chain explains is left: ASCII, clean text, and bytes that read as
// nothing in particular.
TEST(Repair, NothingToUndo) {
  const auto none = [](const std::string& text) {
    return !findRepair({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
  };
  EXPECT_TRUE(none("plain ASCII text\n"));
  EXPECT_TRUE(none(
      "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n"));
  EXPECT_TRUE(none(std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
}

}  // namespace
}  // namespace tranko::guess
