// The file browser over a temporary tree under the root, the tree checked
// with find(1) after every action: listing (sorted, never "." or "..", the
// extension filter), the selection registers, deletion of files, folders
// and links (never what a link points to), renaming inside the folder only.
#include <sstream>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/lists/lists_fixture.h"
#include "tests/support/run_tool.h"

using namespace liststest;

namespace {

const HmiAddress kFolder = Local(LOCAL_4X_STRING, 200);
const HmiAddress kName = Local(LOCAL_4X_STRING, 300);
const HmiAddress kPath = Local(LOCAL_4X_STRING, 320);
const HmiAddress kFilter = Local(LOCAL_4X_STRING, 340);

class Files : public Lists {
 protected:
  void SetUp() override {
    Lists::SetUp();
    for (const char *f : {"/data/files/a.csv", "/data/files/b.txt", "/data/files/README", "/data/files/sub/x.csv",
                          "/data/files/sub/deep/y", "/outside/keep.txt"})
      root_.WriteFile(f, "x");
    symlink(root_.At("/outside").c_str(), root_.At("/data/files/linkdir").c_str());
    symlink(root_.At("/outside/keep.txt").c_str(), root_.At("/data/files/link").c_str());
    WriteText(kFolder, "/data/files");
  }
  // Every path under the root's /data and /outside, sorted, as find prints it.
  std::vector<std::string> Tree() {
    std::vector<std::string> out;
    std::istringstream found(paneltest::RunTool({"/usr/bin/find", root_.path() + "/data", root_.path() + "/outside"}));
    for (std::string line; std::getline(found, line);) out.push_back(line.substr(root_.path().size()));
    std::sort(out.begin(), out.end());
    return out;
  }
  HSDLWND Browser(bool filter) {
    std::vector<ParamDef> p = {ParamDef{"brwaddr", AddrText(kFolder)}, ParamDef{"seladdr", AddrText(kName)},
                               ParamDef{"selpath", AddrText(kPath)}, ParamDef{"flags", "4"}, ParamDef{"iwidth", "200"}};
    if (filter) p.push_back(ParamDef{"filter", AddrText(kFilter)});
    return Make(List(5, 1, p));
  }
  std::vector<std::string> Rows(HSDLWND w) {
    std::vector<std::string> rows;
    const int n = getProviderRecordNum(HMIListViewProvider(w));
    for (int r = 0; r < n; ++r) rows.push_back(Cell(w, r, 0));
    return rows;
  }
  // Touches the row showing record rec (the header row is row 0).
  void Select(int rec) { Touch(20, 20 * (rec + 1) + 10); }
};

const std::vector<std::string> kInitialTree = {
    "/data",         "/data/files",          "/data/files/README", "/data/files/a.csv",
    "/data/files/b.txt", "/data/files/link", "/data/files/linkdir", "/data/files/sub",
    "/data/files/sub/deep", "/data/files/sub/deep/y", "/data/files/sub/x.csv", "/outside",
    "/outside/keep.txt"};

}  // namespace

TEST_F(Files, ListsSortedEntriesWithoutDotEntries) {
  HSDLWND w = Browser(false);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"README", "a.csv", "b.txt", "link", "linkdir", "sub"}));
  EXPECT_EQ(Header(w, 0), "filename");
  WriteText(kFolder, "/data/files/");
  EXPECT_EQ(Rows(w).size(), 6u) << "a trailing separator names the same folder";
  for (const char *bad : {"/data/files/../../outside", "data/files", "", "/data/none"}) {
    WriteText(kFolder, bad);
    EXPECT_TRUE(Rows(w).empty()) << bad;
  }
  EXPECT_EQ(Tree(), kInitialTree);
}

TEST_F(Files, ThePollFollowsTheFolderRegister) {
  WriteText(kFolder, "");
  HSDLWND w = Browser(false);
  EXPECT_EQ(State(w).records, 0);
  Poll(w);
  EXPECT_EQ(State(w).records, 0);
  WriteText(kFolder, "/data/files/sub");
  Poll(w);
  EXPECT_EQ(State(w).records, 2);
  EXPECT_EQ(Cell(w, 0, 0), "deep");
}

TEST_F(Files, FilterListsOnlyThatExtension) {
  WriteText(kFilter, ".csv");
  HSDLWND w = Browser(true);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"a.csv"}));
  WriteText(kFilter, ".");
  EXPECT_TRUE(Rows(w).empty()) << "neither \".\" nor \"..\"";
}

TEST_F(Files, SelectionWritesNameAndPath) {
  HSDLWND w = Browser(false);
  Select(1);
  EXPECT_EQ(State(w).selRow, 2);
  EXPECT_EQ(ReadText(kName), "a.csv");
  EXPECT_EQ(ReadText(kPath), "/data/files/a.csv");
  // Long names are cut to 39 bytes of whole characters.
  const std::string longName = std::string(37, 'n') + "\xC3\xA9" + "z";  // 40 bytes, the cut inside "é"
  root_.WriteFile("/data/files/" + longName, "x");
  EXPECT_EQ(Rows(w).size(), 7u) << "every count reads the folder again";
  Select(5);  // after "linkdir"
  EXPECT_EQ(ReadText(kName), std::string(37, 'n') + "\xC3\xA9");
  EXPECT_EQ(ReadText(kPath), "/data/files/" + std::string(27, 'n'));
}

TEST_F(Files, DeleteRemovesFilesFoldersAndLinksButNotTheirTargets) {
  HSDLWND w = Browser(false);
  std::vector<std::string> tree = kInitialTree;
  auto drop = [&tree](const std::string &prefix) {
    std::vector<std::string> keep;
    for (const std::string &p : tree)
      if (p != prefix && p.rfind(prefix + "/", 0) != 0) keep.push_back(p);
    tree = keep;
  };
  // Rows: README a.csv b.txt link linkdir sub.
  Select(4);
  Key(w, LISTKEY_DELETE);  // the link to a folder: only the link goes
  drop("/data/files/linkdir");
  EXPECT_EQ(Tree(), tree);
  Select(3);
  Key(w, LISTKEY_DELETE);  // the link to a file
  drop("/data/files/link");
  EXPECT_EQ(Tree(), tree);
  Select(3);
  Key(w, LISTKEY_DELETE);  // "sub" with everything below it
  drop("/data/files/sub");
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(Rows(w), (std::vector<std::string>{"README", "a.csv", "b.txt"}));
  EXPECT_EQ(State(w).records, 3);
  Select(0);
  Key(w, LISTKEY_DELETE);
  drop("/data/files/README");
  EXPECT_EQ(Tree(), tree);
  // A selection beyond the records deletes nothing.
  Select(5);
  Key(w, LISTKEY_DELETE);
  EXPECT_EQ(Tree(), tree);
}

TEST_F(Files, RenameStaysInsideTheFolderAndNeverReplaces) {
  HSDLWND w = Browser(false);
  Select(1);  // a.csv
  for (const char *bad : {"../escape.csv", "/tmp/x", "..", ".", "sub/inside.csv", "b.txt", ""}) {
    WriteText(kName, bad);
    Key(w, LISTKEY_DOWN);
    EXPECT_EQ(Tree(), kInitialTree) << bad;
  }
  WriteText(kName, "c.csv");
  Key(w, LISTKEY_DOWN);
  std::vector<std::string> tree = kInitialTree;
  tree[3] = "/data/files/c.csv";
  std::sort(tree.begin(), tree.end());
  EXPECT_EQ(Tree(), tree);
  // A link is renamed as itself.
  Select(3);  // link
  WriteText(kName, "link2");
  Key(w, LISTKEY_DOWN);
  EXPECT_TRUE(std::filesystem::is_symlink(root_.At("/data/files/link2")));
  EXPECT_TRUE(root_.Exists("/outside/keep.txt"));
}
