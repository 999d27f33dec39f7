#include "codepages/byte_charts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codepages/charts/foreign.h"

namespace tranko {
namespace {

enum class Tool { Iconv, Recode, None };

struct ChartCase {
  const char* name;
  std::uint8_t page;
  Tool tool;
  const char* charset;
  // Bytes at which the page differs from the tool's charset on purpose, with
  // the character the chart must hold there (0 = none). For a page with no
  // tool, the bytes checked against a fixed list.
  std::vector<std::pair<unsigned, char32_t>> ownBytes;
  // A chart that is no page's (the Western pages text was misread in).
  const ByteChart* chart = nullptr;
};

void PrintTo(const ChartCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs a shell command; nullopt if it cannot start or exits non-zero.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

bool haveProgram(const char* program) {
  return run(std::string("command -v ") + program + " >/dev/null 2>&1").has_value();
}

// The shell command that converts the bytes on its standard input from the
// charset to UCS-4, big-endian.
std::string converter(Tool tool, const std::string& charset) {
  if (tool == Tool::Iconv) return "iconv -f " + charset + " -t UTF-32BE";
  return "recode " + charset + "..UCS-4BE";
}

// Each byte 128 to 255 converted on its own, so that a byte the charset leaves
// undefined does not stop the rest: one line per byte, the hex digits of the
// character, or empty where the tool gives none.
std::optional<ByteChart> referenceChart(Tool tool, const std::string& charset) {
  const std::string script =
      "b=128; while [ $b -le 255 ]; do printf \"\\\\$(printf %o $b)\" | " +
      converter(tool, charset) +
      " 2>/dev/null | od -An -v -tx1 | tr -d ' \\n'; echo; b=$((b + 1)); done";
  const std::optional<std::string> out = run(script);
  if (!out) return std::nullopt;
  ByteChart chart{};
  std::istringstream lines(*out);
  std::string line;
  for (std::size_t i = 0; i < chart.size(); ++i) {
    if (!std::getline(lines, line)) return std::nullopt;
    if (line.empty()) continue;
    if (line.size() != 8) return std::nullopt;  // more than one character
    chart[i] = static_cast<char32_t>(std::stoul(line, nullptr, 16));
  }
  return chart;
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

class ByteChartsTest : public ::testing::TestWithParam<ChartCase> {};

// Each chart against the charset's reference on all 128 bytes, with the page's
// own bytes (listed in the case) checked against their listed characters.
TEST_P(ByteChartsTest, MatchesTheReference) {
  const ChartCase& c = GetParam();
  const ByteChart& chart = c.chart != nullptr ? *c.chart : chartOf(c.page);

  std::optional<ByteChart> reference;
  if (c.tool != Tool::None) {
    const char* program = c.tool == Tool::Iconv ? "iconv" : "recode";
    if (!haveProgram(program)) GTEST_SKIP() << program << " is not installed";
    const std::string probe = "printf A | " + converter(c.tool, c.charset) + " 2>/dev/null";
    if (run(probe) != std::string("\0\0\0A", 4)) {
      GTEST_SKIP() << program << " does not know " << c.charset;
    }
    reference = referenceChart(c.tool, c.charset);
    ASSERT_TRUE(reference.has_value()) << program << " " << c.charset << " gave no chart";
  }

  std::vector<bool> own(chart.size(), false);
  for (const auto& [byte, expected] : c.ownBytes) {
    own[byte - kChartFirstByte] = true;
    EXPECT_EQ(hex(chart[byte - kChartFirstByte]), hex(expected)) << c.name << " byte " << hex(byte);
  }
  if (!reference) return;
  for (std::size_t i = 0; i < chart.size(); ++i) {
    if (own[i]) continue;
    EXPECT_EQ(hex(chart[i]), hex((*reference)[i]))
        << c.name << " byte " << hex(static_cast<unsigned>(kChartFirstByte + i)) << " against "
        << c.charset;
  }
}

// Well-known slots of the T1 font encoding, and its upper quarter, which is
// Latin-1 except for the four slots listed first.
std::vector<std::pair<unsigned, char32_t>> corkSlots() {
  std::vector<std::pair<unsigned, char32_t>> slots = {
      {0xD7, U'\u0152'}, {0xDF, 0},         {0xF7, U'\u0153'}, {0xFF, U'\u00DF'}, {0x80, U'\u0102'},
      {0x83, U'\u010C'}, {0x8A, U'\u0141'}, {0x8D, U'\u014A'}, {0x90, U'\u0158'}, {0x98, U'\u0178'},
      {0x9C, U'\u0132'}, {0x9D, U'\u0130'}, {0x9E, U'\u0111'}, {0x9F, U'\u00A7'}, {0xA0, U'\u0103'},
      {0xAA, U'\u0142'}, {0xB7, U'\u016F'}, {0xB8, U'\u00FF'}, {0xBC, U'\u0133'}, {0xBD, U'\u00A1'},
      {0xBE, U'\u00BF'}, {0xBF, U'\u00A3'},
  };
  for (unsigned byte = 0xC0; byte <= 0xFF; ++byte) {
    if (byte != 0xD7 && byte != 0xDF && byte != 0xF7 && byte != 0xFF) slots.push_back({byte, byte});
  }
  return slots;
}

INSTANTIATE_TEST_SUITE_P(
    AllPages, ByteChartsTest,
    ::testing::Values(ChartCase{"Kamenicky", 1, Tool::Recode, "KEYBCS2", {}},
                      ChartCase{"PcLatin2", 2, Tool::Iconv, "CP852", {}},
                      ChartCase{"Iso8859_2", 3, Tool::Iconv, "ISO-8859-2", {}},
                      // The tilde at 0xA4 is the small tilde, not the ASCII one.
                      ChartCase{"Koi8Cs", 4, Tool::Recode, "KOI-8_CS2", {{0xA4, U'\u02DC'}}},
                      // Five letters moved, and the three bytes they leave empty.
                      ChartCase{"Ibm852Variant",
                                5,
                                Tool::Iconv,
                                "CP852",
                                {{0xAB, U'\u010C'},
                                 {0xA5, U'\u017D'},
                                 {0xA6, U'\u017E'},
                                 {0xFD, U'\u0158'},
                                 {0xFE, U'\u0159'},
                                 {0xA7, 0},
                                 {0xAC, 0},
                                 {0xFC, 0}}},
                      ChartCase{"Cork", 6, Tool::None, "T1", corkSlots()},
                      ChartCase{"Cp1250", kCp1250Page, Tool::Iconv, "WINDOWS-1250", {}},
                      ChartCase{"MacCe", kMacCePage, Tool::Iconv, "MAC-CENTRALEUROPE", {}},
                      ChartCase{"Iso8859_1", 0, Tool::Iconv, "ISO-8859-1", {}, &kChartIso8859_1},
                      ChartCase{"Cp1252", 0, Tool::Iconv, "WINDOWS-1252", {}, &kChartCp1252},
                      ChartCase{"Cp437", 0, Tool::Iconv, "CP437", {}, &kChartCp437}),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tranko
