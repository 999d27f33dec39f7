// --names: the names of a tree in old pages renamed into UTF-8, with a
// collision refused, a dry run, in place and into an output directory. The
// old names are made by iconv from UTF-8, as the old systems wrote them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/tool_test.h"

namespace tranko {
namespace {

using testing::exists;
using testing::readFile;
using testing::utf8;
using testing::writeFile;

struct OldName {
  const char* path;         // the directories above it, in UTF-8, with its "/"
  std::u8string_view name;  // the name in UTF-8
  const char* pipeline;     // what makes its old bytes from UTF-8
};

const char* const kPcLatin2 = "iconv -t CP852";
const char* const kKamenicky = "$TRANKO -i:utf8 -o:kam - -";
const char* const kCp1250 = "iconv -t CP1250";
const char* const kLatin2 = "iconv -t ISO-8859-2";
const char* const kCp437Spelling = "iconv -t CP852 | iconv -f CP437 -t UTF-8";

// Most names are in PC Latin 2, as on a DOS floppy; some came from elsewhere.
const OldName kTree[] = {
    {"", u8"Účetnictví", kPcLatin2},
    {"Účetnictví/", u8"Výkaz zisku a ztráty za rok 1994.txt", kPcLatin2},
    {"Účetnictví/", u8"Přiznání k dani z příjmů.doc", kPcLatin2},
    {"Účetnictví/", u8"Faktury přijaté v březnu.txt", kPcLatin2},
    {"", u8"Šťastný Řehoř a jeho žluťoučký kůň.txt", kPcLatin2},
    {"", u8"Dopis paní učitelce Čermákové.txt", kPcLatin2},
    {"", u8"Žádost o dovolenou na září.txt", kCp1250},
    {"", u8"Ťapka a Čenda jdou do školy.txt", kLatin2},
    {"", u8"Básně Jaroslava Vrchlického.txt", kKamenicky},
    {"", u8"Přihláška do kurzu němčiny.txt", kCp437Spelling},
    {"Účetnictví/", u8"Účtenky z cesty do Žďáru.txt", kCp437Spelling},
};

class NamesE2E : public testing::ToolTest {
 protected:
  // The bytes the pipeline makes of the UTF-8 text.
  std::string oldBytes(const std::string& text, const char* pipeline) {
    writeFile(file("name"), text);
    const std::string command = "cd '" + directory() + "' && TRANKO='" TRANKO_BINARY "' && (" +
                                pipeline + ") < name > name.old";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(file("name.old"));
  }
  std::string old(const std::string& utf8Path) {
    for (const OldName& entry : kTree) {
      if (utf8(entry.name) == utf8Path) return oldBytes(utf8Path, entry.pipeline);
    }
    return utf8Path;
  }
  // The tree under "tree", every name in its old bytes; a file holds its name.
  void makeTree() {
    ASSERT_EQ(::mkdir(file("tree").c_str(), 0755), 0);
    for (const OldName& entry : kTree) {
      std::string parent;
      for (const std::string& part : split(entry.path)) parent += old(part) + "/";
      const std::string path = file("tree/" + parent + old(utf8(entry.name)));
      if (std::string(entry.name.begin(), entry.name.end()).find('.') == std::string::npos) {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      } else {
        writeFile(path, "text\n");
      }
    }
  }
  static std::vector<std::string> split(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = path; *c != 0; ++c) {
      if (*c != '/') {
        part += *c;
      } else {
        parts.push_back(part);
        part.clear();
      }
    }
    return parts;
  }
  // Every path below the directory, in UTF-8 where it is.
  std::set<std::string> pathsBelow(const std::string& name) {
    std::set<std::string> paths;
    const std::filesystem::path root = file(name);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      paths.insert(entry.path().lexically_relative(root).string());
    }
    return paths;
  }
  std::set<std::string> renamedTree() {
    std::set<std::string> paths;
    for (const OldName& entry : kTree) paths.insert(std::string(entry.path) + utf8(entry.name));
    return paths;
  }
};

TEST_F(NamesE2E, EveryKindOfNameIsRenamedInPlace) {
  makeTree();
  const testing::ToolResult run = tranko(
      {"--in-place", "--names", "--repair", "-r", "-q", "-i:auto", "--report=report.json", "tree"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pathsBelow("tree"), renamedTree()) << run.output;
  // Each rename is a line, and a record the json parser reads, with the old
  // bytes in hexadecimal where they are no UTF-8: all but the one spelled
  // name whose directory was UTF-8 all along.
  EXPECT_NE(run.output.find("Names: 11 renamed, 0 refused, 0 left."), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" -> tree/" + utf8(u8"Účetnictví") + "\r\n"), std::string::npos);
  const std::string check =
      "/usr/bin/python3 -c 'import json,sys; r=[json.loads(l) for l in open(sys.argv[1], "
      "encoding=\"utf-8\")]; n=[x for x in r if \"new_path\" in x]; "
      "sys.exit(0 if len(n) == 11 and all(x[\"outcome\"] == \"renamed\" for x in n) and "
      "sum(\"path_hex\" in x for x in n) == 10 else 1)' '" +
      file("report.json") + "'";
  EXPECT_EQ(std::system(check.c_str()), 0) << readFile(file("report.json"));
}

TEST_F(NamesE2E, WithoutRepairUtf8NamesStay) {
  makeTree();
  EXPECT_EQ(tranko({"--in-place", "--names", "-r", "-q", "-i:auto", "tree"}).status, 0);
  const std::string spelled = oldBytes(utf8(u8"Přihláška do kurzu němčiny.txt"), kCp437Spelling);
  EXPECT_TRUE(exists(file("tree/" + spelled)));
}

TEST_F(NamesE2E, DryRunListsAndRenamesNothing) {
  makeTree();
  const std::set<std::string> before = pathsBelow("tree");
  const testing::ToolResult run =
      tranko({"--in-place", "--names", "--repair", "-r", "-q", "-i:auto", "--dry-run", "tree"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(pathsBelow("tree"), before);
  EXPECT_NE(
      run.output.find("Names: 11 renamed, 0 refused, 0 left (a dry run: nothing was renamed)."),
      std::string::npos)
      << run.output;
  // The old names are shown escaped: a byte that is no UTF-8 in octal.
  EXPECT_NE(run.output.find("'tree/\\351\\237etnictv\\241' -> tree/" + utf8(u8"Účetnictví")),
            std::string::npos)
      << run.output;
}

TEST_F(NamesE2E, IntoAnOutputDirectoryTheInputStays) {
  makeTree();
  const std::set<std::string> before = pathsBelow("tree");
  const testing::ToolResult run =
      tranko({"--output-dir=out", "--names", "--repair", "-r", "-q", "-i:auto", "-o:utf8", "tree"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pathsBelow("tree"), before);
  EXPECT_EQ(pathsBelow("out/tree"), renamedTree());
}

// Two names that would become one (the same name in PC Latin 2 and in
// Windows-1250), or a name that exists: neither changes.
TEST_F(NamesE2E, CollisionsAreRefusedForBoth) {
  ASSERT_EQ(::mkdir(file("tree").c_str(), 0755), 0);
  for (const std::u8string_view text : {u8"Čeština pro cizince.txt", u8"Žluťoučký kůň.txt"}) {
    const std::string name = utf8(text);
    writeFile(file("tree/" + oldBytes(name, kPcLatin2)), "a\n");
    writeFile(file("tree/" + oldBytes(name, kCp1250)), "b\n");
  }
  writeFile(file("tree/" + oldBytes(utf8(u8"Přání k narozeninám.txt"), kPcLatin2)), "c\n");
  writeFile(file("tree/" + utf8(u8"Přání k narozeninám.txt")), "d\n");
  const std::set<std::string> before = pathsBelow("tree");
  const testing::ToolResult run = tranko({"--in-place", "--names", "-r", "-q", "-i:auto", "tree"});
  EXPECT_EQ(run.status, 5) << run.output;
  EXPECT_EQ(pathsBelow("tree"), before);
  EXPECT_NE(run.output.find("0 renamed, 5 refused"), std::string::npos) << run.output;
}

TEST_F(NamesE2E, NamesNeedAnArchiveRunWithTrees) {
  ASSERT_EQ(::mkdir(file("tree").c_str(), 0755), 0);
  EXPECT_EQ(tranko({"--in-place", "--names", "tree"}).status, 1);
  EXPECT_EQ(tranko({"--in-place", "-r", "--names-from=pc2", "tree"}).status, 1);
  EXPECT_EQ(tranko({"--in-place", "-r", "--names", "--names-from=utf8", "tree"}).status, 1);
}

}  // namespace
}  // namespace tranko
