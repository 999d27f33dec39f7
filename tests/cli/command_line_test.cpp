#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/run_tool.h"

namespace tranko {
namespace {

using testing::ScratchDirectory;
using testing::writeFile;

// Runs each case inside a directory that holds a.txt, b.txt, c.txt and dir2/.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch_.file(name), "x");
    ASSERT_EQ(::mkdir(scratch_.file("dir2").c_str(), 0755), 0);
    ASSERT_EQ(::getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(::chdir(scratch_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(previous_), 0); }

  ScratchDirectory scratch_;
  char previous_[4096];
};

struct StatusCase {
  Arguments args;
  int status;
};

TEST_F(CommandLineTest, UsageStatuses) {
  const std::vector<StatusCase> cases = {
      {{}, 1},
      {{"-i1"}, 1},           // no file argument
      {{"-I1", "a.txt"}, 1},  // capital option letters are unknown
      {{"-x", "a.txt"}, 1},
      {{"-i1", "a.txt", "b.txt", "c.txt"}, 1},
      {{"-i7", "a.txt"}, 2},
      {{"-i300", "a.txt"}, 2},
      {{"-ix", "a.txt"}, 2},
      {{"-i", "a.txt"}, 2},  // empty value
      {{"-i-1", "a.txt"}, 2},
      {{"-i$", "a.txt"}, 2},
      {{"-i1x", "a.txt"}, 2},
      {{"a.txt"}, 2},    // no page at all
      {{"-i1", ""}, 2},  // empty file argument
      {{"-i1", "missing.txt"}, 3},
      {{"-x", "missing.txt"}, 3},     // files are checked before options
      {{"-i", "1", "a.txt"}, 3},      // "1" is the first file argument
      {{"-i7", "-x", "a.txt"}, 1},    // the page is validated after all options
      {{"-ix", "-x", "a.txt"}, 2},    // options are taken in order
      {{"-i:nonsense", "a.txt"}, 2},  // an unknown name is a bad page
      {{"-iutf", "a.txt"}, 2},
      {{"-i:utf8", "-o7", "a.txt"}, 2},           // the pages with names only have no number
      {{"-i9", "-i:cp1250", "-o2", "a.txt"}, 0},  // a later value replaces a bad one
      {{"-b", "-i1", "a.txt"}, 1},                // a byte order mark needs UTF-8 output
      {{"-b", "-i:utf8", "-o:tex", "a.txt"}, 1},
      {{"-i9", "-b", "a.txt"}, 2},  // the pages are checked first
      {{"-b", "-i:nonsense", "a.txt"}, 2},
      {{"-b", "-i1", "-o:utf8", "a.txt"}, 0},
      {{"-B", "-i1", "-o:utf8", "a.txt"}, 1},
  };
  for (const StatusCase& c : cases) {
    RunSettings settings;
    EXPECT_EQ(parseCommandLine(c.args, settings), c.status) << ::testing::PrintToString(c.args);
  }
}

TEST(RequestTest, HelpAndVersionWinWhereverTheyStand) {
  EXPECT_EQ(requestOf({}), Request::Convert);
  EXPECT_EQ(requestOf({"-i1", "a.txt"}), Request::Convert);
  EXPECT_EQ(requestOf({"-x", "missing", "--help"}), Request::Help);
  EXPECT_EQ(requestOf({"--version", "-i9"}), Request::Version);
  EXPECT_EQ(requestOf({"--version", "--help"}), Request::Version);  // the first one
  EXPECT_EQ(requestOf({"--helpx", "-help"}), Request::Convert);
}

struct PageCase {
  Arguments args;
  int inputPage;
  int outputPage;
};

TEST_F(CommandLineTest, PagesAndIntegerForms) {
  const std::vector<PageCase> cases = {
      {{"-i1", "a.txt"}, 1, 1},  // the output page copies the input page
      {{"-o3", "a.txt", "b.txt"}, 3, 3},
      {{"-in:1", "-o2", "a.txt"}, 2, 2},  // a two-letter name is skipped
      {{"-i255", "-o2", "a.txt"}, 2, 2},  // 255 is the same as no value
      {{"-i:2", "a.txt", "-o:  +4"}, 2, 4},
      {{"-i$5", "-o$0", "a.txt"}, 5, 0},
      {{"-i-0", "a.txt"}, 0, 0},
      {{"-i1", "a.txt", "-i6"}, 6, 6},       // a later value replaces an earlier one
      {{"-i  3", "a.txt"}, 3, 3},            // leading blanks in the value
      {{"-i:tex", "-oKAM", "a.txt"}, 0, 1},  // names in any case, in both forms
      {{"-i:ISO-8859-2", "-o:pc2alt", "a.txt"}, 3, 5},
      {{"-ikeybcs2", "-o:Koi8-CS", "a.txt"}, 1, 4},
      {{"-i:t1", "-o:cp852", "a.txt"}, 6, 2},
      {{"-i:windows-1250", "a.txt"}, kCp1250Page, kCp1250Page},
      {{"-i:mac-centraleurope", "-o:utf-8", "a.txt"}, kMacCePage, kUtf8Page},
      {{"-o:UTF8", "a.txt", "b.txt"}, kUtf8Page, kUtf8Page},
  };
  for (const PageCase& c : cases) {
    RunSettings settings;
    ASSERT_EQ(parseCommandLine(c.args, settings), 0) << ::testing::PrintToString(c.args);
    EXPECT_EQ(settings.inputPage, c.inputPage) << ::testing::PrintToString(c.args);
    EXPECT_EQ(settings.outputPage, c.outputPage) << ::testing::PrintToString(c.args);
  }
}

TEST_F(CommandLineTest, FilesAndFlags) {
  RunSettings inPlace;
  ASSERT_EQ(parseCommandLine({"-u5", "-i1", "a.txt", "-l", "-a", "-n"}, inPlace), 0);
  EXPECT_EQ(inPlace.inputName, "a.txt");
  EXPECT_EQ(inPlace.outputName, "a.txt");
  EXPECT_TRUE(inPlace.outputExists);
  EXPECT_TRUE(inPlace.upper && inPlace.lower && inPlace.alphabet && inPlace.noCheck);
  EXPECT_EQ(inPlace.temporaryPath, "TRANKO.#$-");

  RunSettings twoFiles;
  ASSERT_EQ(parseCommandLine({"-i1", "-o2", scratch_.file("a.txt"), "dir2/new.txt"}, twoFiles), 0);
  EXPECT_EQ(twoFiles.inputName, scratch_.file("a.txt"));  // a leading "/" is a path
  EXPECT_EQ(twoFiles.outputName, "dir2/new.txt");
  EXPECT_FALSE(twoFiles.outputExists);
  EXPECT_EQ(twoFiles.temporaryPath, "dir2/TRANKO.#$-");
  EXPECT_FALSE(twoFiles.upper || twoFiles.lower || twoFiles.alphabet || twoFiles.noCheck);

  RunSettings existing;
  ASSERT_EQ(parseCommandLine({"b.txt", "-i1", "./a.txt"}, existing), 0);
  EXPECT_TRUE(existing.outputExists);
  EXPECT_EQ(existing.temporaryPath, "./TRANKO.#$-");

  // A dash is standard input as the first file and standard output as the
  // second, and it need not exist; "./-" is a file of that name.
  RunSettings streams;
  ASSERT_EQ(parseCommandLine({"-i1", "-"}, streams), 0);
  EXPECT_TRUE(streams.inputIsStream() && streams.outputIsStream());
  RunSettings fromStream;
  ASSERT_EQ(parseCommandLine({"-i1", "-", "dir2/out.txt"}, fromStream), 0);
  EXPECT_TRUE(fromStream.inputIsStream());
  EXPECT_FALSE(fromStream.outputIsStream());
  EXPECT_EQ(fromStream.temporaryPath, "dir2/TRANKO.#$-");
  RunSettings toStream;
  ASSERT_EQ(parseCommandLine({"-i1", "a.txt", "-"}, toStream), 0);
  EXPECT_TRUE(toStream.outputIsStream());
  RunSettings dotDash;
  EXPECT_EQ(parseCommandLine({"-i1", "./-"}, dotDash), 3);

  // A dangling symbolic link is an entry, so it names an existing file.
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  RunSettings dangling;
  EXPECT_EQ(parseCommandLine({"-i1", "dangling"}, dangling), 0);
}

TEST(OptionArgumentTest, NameAndValue) {
  const Arguments args = {"-i2", "file", "-i:2", "-u", "-in:2", "-", "-:3", "-ab:c:d"};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"i", "2"}, {"i", "2"}, {"u", ""}, {"in", "2"}, {"", "3"}, {"ab", "c:d"}};
  for (std::size_t k = 1; k <= expected.size(); ++k) {
    const auto option = nthOption(args, k);
    ASSERT_TRUE(option.has_value());
    EXPECT_EQ(option->name, expected[k - 1].first);
    EXPECT_EQ(option->value, expected[k - 1].second);
  }
  EXPECT_FALSE(nthOption(args, expected.size() + 1).has_value());
  // A lone dash is a file argument: standard input or standard output.
  EXPECT_EQ(nthFileArgument(args, 1), "file");
  EXPECT_EQ(nthFileArgument(args, 2), "-");
  EXPECT_FALSE(nthFileArgument(args, 3).has_value());
}

TEST(StandardStreamsTest, TheOutputIsStandardOutputWhenTheDashStandsForIt) {
  EXPECT_TRUE(namesStandardOutput({"-i1", "-"}));
  EXPECT_TRUE(namesStandardOutput({"a.txt", "-", "-u"}));
  EXPECT_TRUE(namesStandardOutput({"-", "-"}));
  EXPECT_FALSE(namesStandardOutput({"-", "b.txt"}));
  EXPECT_FALSE(namesStandardOutput({"./-"}));
  EXPECT_FALSE(namesStandardOutput({"-i1", "a.txt"}));
  EXPECT_FALSE(namesStandardOutput({}));
}

TEST(ReadIntegerTest, Syntax) {
  EXPECT_EQ(readInteger("23"), 23);
  EXPECT_EQ(readInteger("  -7"), -7);
  EXPECT_EQ(readInteger("+$1f"), 31);
  EXPECT_EQ(readInteger("$FF"), 255);
  EXPECT_GT(*readInteger("99999999999999999999999"), 255);
  for (const char* bad : {"", " ", "+", "$", "1 ", "0x1", "1a", "$G", "--1"}) {
    EXPECT_FALSE(readInteger(bad).has_value()) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace tranko
