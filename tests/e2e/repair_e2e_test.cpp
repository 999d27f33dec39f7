// --repair: text that an earlier conversion broke is found and mended, and
// clean text in every page is left as it is. The broken files are made by
// iconv from clean text, as the programs of the time made them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::readFile;
using testing::utf8;
using testing::writeFile;

// Czech and Slovak prose with every letter of each alphabet.
const std::string kCzech = utf8(
    u8"Příliš žluťoučký kůň úpěl ďábelské ódy. Šťastný Řehoř jel přes Ústí a Žďár,\n"
    u8"Čeněk Ďurovič s Ťapkou šli na Ňuňu. Když přijel domů, řekl ženě, že úterní\n"
    u8"schůze výboru se odkládá, protože předseda onemocněl a jednatel je na horách.\n"
    u8"Ve čtvrtek večer se sejdou znovu a probírají rozpočet, opravu střechy a dětské hřiště.\n");
const std::string kSlovak = utf8(
    u8"Môj brat Peter písal list starej mame do Žiliny, kde býva už dvadsať rokov.\n"
    u8"V piatok sa Ďuro vrátil domov, kde mu mamička uvarila večeru a pýtala sa,\n"
    u8"či v meste videl všetko, čo chcel. Povedal, že áno, ale že cesta bola dlhá a únavná,\n"
    u8"a že nabudúce pôjde radšej vlakom, lebo v autobuse je v lete horúco a ľudí je veľa.\n"
    u8"Ťažko sa mu zaspávalo, lebo myslel na zajtrajšiu skúšku z dejepisu a zemepisu.\n"
    u8"V stĺpci bolo päť čísel a stará vŕba rástla pri potoku za domom.\n");
// The same without the letters whose UTF-8 holds a byte that Windows-1250 or
// Windows-1252 lacks (c, d, n and R with caron, capital A, I and Y with
// acute): iconv refuses to read such text in those pages.
const std::string kCzechPlain = utf8(
    u8"Příliš žlutý pes úpěl ódy. Šťastný Jan jel přes Ústí a Žilinu,\n"
    u8"šli spolu na výlet. Když přijel domů, řekl ženě, že úterní schůze výboru\n"
    u8"se odkládá, protože předseda onemocněl a jednatel je na horách. Ve středu\n"
    u8"se sejdou znovu a probírají peníze, opravu střechy a dětské hřiště.\n");
const std::string kSlovakPlain = utf8(
    u8"Môj brat Peter písal list starej mame do Žiliny, kde býva už dvadsať rokov.\n"
    u8"V piatok sa Juro vrátil domov, kde mu mama uvarila polievku a pýtala sa,\n"
    u8"aké to bolo v meste. Povedal, že dobré, ale že cesta bola dlhá a únavná,\n"
    u8"a že nabudúce pôjde radšej vlakom, lebo v autobuse je v lete horúco a ľudí je veľa.\n"
    u8"Ťažko sa mu zaspávalo, lebo myslel na zajtrajšiu skúšku z dejepisu a zemepisu.\n"
    u8"V stĺpci bolo päť riadkov a stará vŕba rástla pri potoku za domom.\n");

struct Chain {
  const char* name;
  const std::string* text;
  const char* breaks;  // the shell pipeline from the UTF-8 text on its input
  const char* guess;   // what --guess --repair names
};

void PrintTo(const Chain& chain, std::ostream* os) {
  *os << chain.name;
}

const Chain kChains[] = {
    {"czech_utf8_as_cp1250", &kCzechPlain, "iconv -f CP1250 -t UTF-8",
     "utf8, once utf8 read as cp1250"},
    {"slovak_utf8_as_cp1250", &kSlovakPlain, "iconv -f CP1250 -t UTF-8",
     "utf8, once utf8 read as cp1250"},
    // The byte order mark a later editor added is none of the chain's.
    {"slovak_utf8_as_cp1250_with_mark", &kSlovakPlain,
     "printf '\\357\\273\\277'; iconv -f CP1250 -t UTF-8", "utf8, once utf8 read as cp1250"},
    {"czech_utf8_as_cp1252", &kCzechPlain, "iconv -f CP1252 -t UTF-8",
     "utf8, once utf8 read as cp1252"},
    {"slovak_utf8_as_latin1", &kSlovak, "iconv -f ISO-8859-1 -t UTF-8",
     "utf8, once utf8 read as iso-8859-1"},
    {"czech_latin2_as_cp1250", &kCzech, "iconv -t ISO-8859-2 | iconv -f CP1250 -t UTF-8",
     "utf8, once il2 read as cp1250"},
    {"slovak_latin2_as_cp1250", &kSlovak, "iconv -t ISO-8859-2 | iconv -f CP1250 -t UTF-8",
     "utf8, once il2 read as cp1250"},
    {"czech_pc_latin2_as_cp437", &kCzech, "iconv -t CP852 | iconv -f CP437 -t UTF-8",
     "utf8, once pc2 read as cp437"},
    {"slovak_kamenicky_as_cp437", &kSlovak, "$TRANKO -i:utf8 -o:kam - - | iconv -f CP437 -t UTF-8",
     "utf8, once kam read as cp437"},
    {"czech_kamenicky_as_pc_latin2_in_cp1250", &kCzech,
     "$TRANKO -i:utf8 -o:kam - - | iconv -f CP852 -t CP1250", "cp1250, once kam read as pc2"},
    {"czech_utf8_as_cp1250_twice", &kCzechPlain,
     "iconv -f CP1250 -t UTF-8 | iconv -f CP1250 -t UTF-8", "utf8, twice utf8 read as cp1250"},
    {"slovak_utf8_as_cp1252_then_latin1", &kSlovakPlain,
     "iconv -f CP1252 -t UTF-8 | iconv -f ISO-8859-1 -t UTF-8",
     "utf8, once utf8 read as iso-8859-1, once utf8 read as cp1252"},
};

class RepairE2E : public testing::ToolTest, public ::testing::WithParamInterface<Chain> {
 protected:
  // The text run through the pipeline into "broken".
  void breakText(const std::string& text, const std::string& pipeline) {
    writeFile(file("text"), text);
    const std::string command = "cd '" + directory() + "' && TRANKO='" TRANKO_BINARY "' && (" +
                                pipeline + ") < text > broken";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
};

TEST_P(RepairE2E, ChainIsNamedAndUndone) {
  const Chain& chain = GetParam();
  breakText(*chain.text, chain.breaks);
  ASSERT_NE(readFile(file("broken")), *chain.text);

  const testing::ToolResult guess = tranko({"--guess", "--repair", "broken"});
  EXPECT_EQ(guess.status, 0);
  EXPECT_EQ(guess.output, std::string("broken: ") + chain.guess + "\n");

  const testing::ToolResult run = tranko({"-i:auto", "--repair", "-o:utf8", "broken", "mended"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readFile(file("mended")), *chain.text);
  const std::string named = chain.guess;
  EXPECT_NE(run.output.find(named.substr(named.find(", ") + 2) + ": undone"), std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Chains, RepairE2E, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

// Without -o the mended text stays in the page the file is in.
TEST_F(RepairE2E, MendedTextKeepsTheFilesPage) {
  breakText(kCzech, "iconv -t ISO-8859-2 | iconv -f CP1250 -t UTF-8");
  EXPECT_EQ(tranko({"-i:auto", "--repair", "broken"}).status, 0);
  EXPECT_EQ(readFile(file("broken")), kCzech);
}

// Clean text in every page: --repair names what --guess names and converts
// to what a run without it gives.
TEST_F(RepairE2E, CleanTextIsLeftInEveryPage) {
  for (const char* page :
       {"kam", "pc2", "il2", "koi8", "pc2alt", "cork", "cp1250", "macce", "utf8"}) {
    for (const std::string* text : {&kCzech, &kSlovak}) {
      SCOPED_TRACE(page);
      writeFile(file("text"), *text);
      ASSERT_EQ(tranko({"-i:utf8", std::string("-o:") + page, "text", "clean"}).status, 0);
      const testing::ToolResult plain = tranko({"--guess", "clean"});
      EXPECT_EQ(tranko({"--guess", "--repair", "clean"}).output, plain.output);
      EXPECT_EQ(plain.output, std::string("clean: ") + page + "\n");
      EXPECT_EQ(tranko({"-i:auto", "--repair", "-o:utf8", "clean", "out"}).status, 0);
      EXPECT_EQ(readFile(file("out")), *text);
    }
  }
}

// The chain is the archive report's too; a clean file's record has none.
TEST_F(RepairE2E, ReportNamesTheChain) {
  breakText(kSlovakPlain, "iconv -f CP1250 -t UTF-8");
  writeFile(file("clean"), kSlovak);
  const testing::ToolResult run = tranko(
      {"--in-place", "-q", "-i:auto", "--repair", "--report=report.json", "broken", "clean"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(readFile(file("broken")), kSlovakPlain);
  const std::string check =
      "/usr/bin/python3 -c 'import json,sys; r=[json.loads(l) for l in open(sys.argv[1], "
      "encoding=\"utf-8\")]; sys.exit(0 if [x.get(\"repair\") for x in r] == "
      "[\"once utf8 read as cp1250\", None] else 1)' '" +
      file("report.json") + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << readFile(file("report.json"));
}

TEST_F(RepairE2E, RepairNeedsAGuessedPage) {
  writeFile(file("in"), kCzech);
  EXPECT_EQ(tranko({"-i:utf8", "--repair", "in", "out"}).status, 1);
}

}  // namespace
}  // namespace tranko
