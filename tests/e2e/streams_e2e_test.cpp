// Standard input and standard output: tranko in a pipeline. A stream must
// convert exactly as the same bytes in a file do, however it delivers them,
// and messages must keep out of a converted stream.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "support/tool_test.h"
#include "tex/preamble.h"

namespace tranko {
namespace {

using testing::bytes;
using testing::exists;
using testing::kPage1;
using testing::kPage2;
using testing::readFile;
using testing::ToolOptions;
using testing::writeFile;

using StreamsE2E = testing::ToolTest;

const std::string kSavedIn = "Converted file is saved in  TRANKO.#$-\r\n";
const std::string kWentOut = "Converted file went to standard output.\r\n";

// More than two blocks of text in which TeX commands, UTF-8 characters and
// decomposed letters fall across every kind of boundary: pieces of a pipe,
// blocks of the run.
std::string mixedText() {
  static const std::vector<std::string> pieces = {
      "\\v{z}lu\\softt{}ou\\v{c}k\\'y k\\accent23u\\v{n} ",
      "\xC5\xBEluou\xC4\x8Dk\xC3\xBD ",
      "z\xCC\x8C",
      "\xE2\x80\x9E\xE2\x80\x9C ",
      "\r\n",
      bytes({0x91, 0x9F, 'a', 0xA0}),
      "plain words of ASCII "};
  std::mt19937 random(13);
  std::string text;
  while (text.size() < 2 * 60000 + 777) text += pieces[random() % pieces.size()];
  return text;
}

// Writes the bytes in pieces of this size (all at once when 0). The pieces of
// the first few kilobytes, where the preamble and a byte order mark are
// looked for, come with pauses, so that the program reads them one by one.
void feed(int fd, const std::string& bytes, std::size_t piece) {
  const std::size_t step = piece == 0 ? bytes.size() : piece;
  for (std::size_t done = 0; done < bytes.size();) {
    if (done < 2048 && piece != 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const ssize_t written = ::write(fd, bytes.data() + done, std::min(step, bytes.size() - done));
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

struct StreamCase {
  const char* what;
  std::vector<std::string> pages;
  std::string input;
};

// For each case: the file-to-file run gives the expected output, status and
// messages; the stream run, fed in pieces of every size, must give the same
// bytes on standard output and the same messages on standard error, with the
// last line saying where the result went.
TEST_F(StreamsE2E, StandardInputToStandardOutputConvertsAsAFileDoes) {
  const std::string mixed = mixedText();
  const std::vector<StreamCase> cases = {
      {"byte page to byte page", {"-i1", "-o2"}, mixed},
      {"byte page to TeX", {"-i1", "-o0"}, mixed},
      {"TeX to byte page", {"-i0", "-o3"}, std::string(kPreamble) + mixed},
      {"TeX to TeX", {"-i0", "-o0"}, mixed},
      {"UTF-8 to byte page", {"-i:utf8", "-o:cp1250"}, mixed},
      {"UTF-8 to TeX", {"-i:utf8", "-o:tex", "-u"}, mixed},
      {"byte page to UTF-8 with a mark", {"-i:kam", "-o:utf8", "-b"}, mixed},
      {"UTF-8 with a mark to UTF-8", {"-i:utf8", "-o:utf8", "-a"}, "\xEF\xBB\xBF" + mixed},
      {"an empty stream to TeX", {"-i1", "-o0"}, ""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    renewDirectory();
    writeFile(file("in"), c.input);
    std::vector<std::string> fileArgs = c.pages;
    fileArgs.insert(fileArgs.end(), {"in", "out"});
    const auto fromFile = tranko(fileArgs);
    const std::string expected = readFile(file(fromFile.status == 6 ? "TRANKO.#$-" : "out"));
    std::string messages = fromFile.output;
    if (fromFile.status == 6)
      messages.replace(messages.size() - kSavedIn.size(), kSavedIn.size(), kWentOut);
    ASSERT_FALSE(exists(file("TRANKO.#$-")) && fromFile.status != 6);
    std::remove(file("TRANKO.#$-").c_str());

    std::vector<std::string> streamArgs = c.pages;
    streamArgs.push_back("-");
    for (const std::size_t piece : {0, 1, 7, 4099}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      const auto fromStream =
          tranko(streamArgs, {.feedInput = [&](int fd) { feed(fd, c.input, piece); }});
      EXPECT_EQ(fromStream.status, fromFile.status);
      EXPECT_EQ(fromStream.output, expected);
      EXPECT_EQ(fromStream.errors, messages);
      EXPECT_FALSE(exists(file("TRANKO.#$-")));  // a stream makes no temporary file
    }
  }
}

TEST_F(StreamsE2E, AFileToStandardOutputAndStandardInputToAFile) {
  writeFile(file("a.txt"), kPage1);
  const auto toStream = tranko({"-i1", "-o2", "a.txt", "-"});
  EXPECT_EQ(toStream.status, 0);
  EXPECT_EQ(toStream.output, kPage2);
  EXPECT_EQ(toStream.errors, "");

  // From a stream into a file: through the temporary file, with the target's
  // permission bits, and messages on standard output as with any file.
  writeFile(file("b.txt"), "old target");
  ASSERT_EQ(::chmod(file("b.txt").c_str(), 0640), 0);
  const auto fromStream = tranko({"-i1", "-o2", "-", "b.txt"}, {.input = kPage1 + bytes({0xC4})});
  EXPECT_EQ(fromStream.status, 5);
  EXPECT_EQ(fromStream.output,
            "Warning: 1 non-alphabet character(s) in input file.\r\n"
            "        (They are unchanged.)\r\n");
  EXPECT_EQ(fromStream.errors, "");
  EXPECT_EQ(readFile(file("b.txt")), kPage2 + bytes({0xC4}));
  EXPECT_EQ(testing::modeOf(file("b.txt")), 0640u);
  EXPECT_FALSE(exists(file("TRANKO.#$-")));

  // A result that would not convert back stays in the temporary file, and
  // the target keeps its old content.
  writeFile(file("b.txt"), "old target");
  const auto kept = tranko({"-i2", "-o1", "-", "b.txt"}, {.input = bytes({'x', 0x80})});
  EXPECT_EQ(kept.status, 6);
  EXPECT_TRUE(kept.output.ends_with(kSavedIn)) << kept.output;
  EXPECT_EQ(readFile(file("b.txt")), "old target");
  EXPECT_EQ(readFile(file("TRANKO.#$-")), bytes({'x', 0x80}));

  // "./-" is a file called "-".
  writeFile(file("-"), kPage1);
  EXPECT_EQ(tranko({"-i1", "-o2", "./-"}).status, 0);
  EXPECT_EQ(readFile(file("-")), kPage2);
}

// Messages go to standard error exactly when the converted text goes to
// standard output, whatever the message is.
TEST_F(StreamsE2E, MessagesKeepOutOfTheConvertedStream) {
  writeFile(file("a.txt"), kPage1 + bytes({0xC4}));  // 0xC4 is a letter in neither page
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool toStandardOutput;
  };
  const std::vector<Case> cases = {
      {"the usage screen, output to a stream", {"-x", "a.txt", "-"}, 1, true},
      {"the usage screen, only a dash", {"-i9", "-"}, 2, true},
      {"the usage screen, output to a file", {"-x", "a.txt", "b.txt"}, 1, false},
      {"a missing input, output to a stream", {"-i1", "missing", "-"}, 3, true},
      {"warnings, output to a stream", {"-i1", "-o2", "a.txt", "-"}, 5, true},
      {"warnings, output to a file", {"-i1", "-o2", "a.txt", "b.txt"}, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = tranko(c.args, {.input = ""});
    EXPECT_EQ(result.status, c.status);
    const std::string& messages = c.toStandardOutput ? result.errors : result.output;
    const std::string& other = c.toStandardOutput ? result.output : result.errors;
    EXPECT_FALSE(messages.empty());
    EXPECT_TRUE(messages.ends_with("\r\n"));
    if (c.toStandardOutput && c.status == 5) {
      EXPECT_EQ(other, kPage2 + bytes({0xC4}));  // the converted text alone
    } else {
      EXPECT_EQ(other, "");
    }
  }
}

// Standard output that is the input file itself: written into while it is
// read, the input would be lost, or, appended to, never end; the shell may
// also have emptied it before the run. Nothing is written.
TEST_F(StreamsE2E, StandardOutputThatIsTheInputIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    ToolOptions options;
    std::string left;  // what the file holds after the run
  };
  const std::string text = mixedText();
  const std::string path = file("f.txt");
  const std::vector<Case> cases = {
      {"standard input appended to itself",
       {"-i2", "-o3", "-", "-"},
       {.inputFile = path, .outputFile = path, .outputFlags = O_WRONLY | O_APPEND},
       text},
      {"the input opened for writing too",
       {"-i2", "-o0", "f.txt", "-"},
       {.outputFile = path, .outputFlags = O_RDWR},
       text},
      {"the input emptied by the redirect", {"-i2", "-o3", "f.txt", "-"}, {.outputFile = path}, ""},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, text);
    const auto result = tranko(c.args, c.options);
    EXPECT_EQ(result.status, 6);
    EXPECT_TRUE(result.errors.ends_with(": it is standard output itself.\r\n")) << result.errors;
    EXPECT_EQ(readFile(path), c.left);
  }
}

// A reader that stops early ends the run at once and quietly, with status 6;
// a full disk behind a redirect gives the usual write message.
TEST_F(StreamsE2E, AClosedPipeAndAFullDisk) {
  const std::string text = mixedText() + mixedText() + mixedText();
  std::size_t seen = 0;
  const auto closed =
      tranko({"-i1", "-o0", "-", "-"}, {.input = text, .takeOutput = [&](std::string_view bytes) {
                                          seen += bytes.size();
                                          return false;
                                        }});
  EXPECT_EQ(closed.status, 6);
  EXPECT_EQ(closed.signal, 0);
  EXPECT_EQ(closed.errors, "");
  EXPECT_GT(seen, 0u);

  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  writeFile(file("a.txt"), text);
  const auto full = tranko({"-i1", "-o2", "a.txt", "-"}, {.outputFile = "/dev/full"});
  EXPECT_EQ(full.status, 6);
  EXPECT_EQ(full.errors, "Write device error - space ?\r\n");
  // The help too must arrive to count as a success.
  const auto help = tranko({"--help"}, {.outputFile = "/dev/full", .outputFlags = O_WRONLY});
  EXPECT_EQ(help.status, 6);
  EXPECT_EQ(help.errors, "Cannot write standard output.\r\n");
}

// Standard input that cannot be read from is a bad input file: status 3,
// and nothing is created.
TEST_F(StreamsE2E, AStandardInputThatIsADirectory) {
  const auto result = tranko({"-i1", "-o2", "-", "b.txt"}, {.inputFile = directory()});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.output, "Cannot open input file -: Is a directory\r\n");
  EXPECT_FALSE(exists(file("TRANKO.#$-")));
  EXPECT_FALSE(exists(file("b.txt")));
}

}  // namespace
}  // namespace tranko
