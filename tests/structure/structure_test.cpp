// The plan of the source tree, checked on the tree itself: includes go one
// way between the areas, no two modules of an area include each other round
// a cycle, and only platform/ talks to the operating system. Each rule is
// tried first on small made-up trees, so a rule that stopped finding its
// fault would show here, then on the real tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Source files by path from the top of the tree ("door/lock_file.cpp").
using SourceTree = std::map<std::string, std::string>;

// A path without a slash is returned whole, because find gives npos; so "libtelnet.h" matches no
// area and counts as foreign.
std::string AreaOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The areas each area may include, its own among them. Programs in tools/
// stand on the libraries they use (fw_node speaks the door's console
// protocol), never on the game or the utility.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"screenkit", {"screenkit", "platform"}},
    {"common", {"common", "platform"}},
    {"door", {"door", "common", "screenkit", "platform"}},
    {"game", {"game", "door", "common", "screenkit", "platform"}},
    {"editor", {"editor", "common", "screenkit", "platform"}},
    {"tools", {"tools", "door", "common", "screenkit", "platform"}},
};

bool IsProductSource(const std::string& path) { return kMayInclude.count(AreaOf(path)) != 0; }

// The quoted includes of a file, in order.
std::vector<std::string> QuotedIncludes(const std::string& text) {
  static const std::regex include(R"re(^[ \t]*#[ \t]*include[ \t]*"([^"]+)")re");
  std::vector<std::string> found;
  size_t start = 0;
  while (start < text.size()) {
    // min turns npos into the end of the text, so a last line without a line break is still read.
    size_t end = std::min(text.find('\n', start), text.size());
    std::smatch m;
    std::string line = text.substr(start, end - start);
    if (std::regex_search(line, m, include)) found.push_back(m[1]);
    start = end + 1;
  }
  return found;
}

// Reports each include that leaves the allowed areas or takes another area's private header. The
// tree is a map, so findings come in path order and, within a file, in include order; the tests
// compare whole lists and rely on that.
std::vector<std::string> LayerViolations(const SourceTree& tree) {
  std::vector<std::string> found;
  for (const auto& [path, text] : tree) {
    if (!IsProductSource(path)) continue;
    const std::set<std::string>& allowed = kMayInclude.at(AreaOf(path));
    for (const std::string& target : QuotedIncludes(text)) {
      std::string area = AreaOf(target);
      // tests and bench have no entry in the table but must still be reported when product code
      // includes them; other unknown names are foreign headers.
      if (!kMayInclude.count(area) && area != "tests" && area != "bench") continue;  // not ours
      if (!allowed.count(area)) {
        found.push_back(path + " includes " + target);
      } else if (target.find("_internal.h") != std::string::npos && area != AreaOf(path)) {
        // Reached only when the area itself is allowed, so one include gives one finding at most:
        // door/ may include platform/, yet not platform/line/caller_line_internal.h.
        found.push_back(path + " includes " + target + ", private to " + area + "/");
      }
    }
  }
  return found;
}

// A module is a header and its source ("platform/terminal/keyboard"); a
// private header x_internal.h belongs to module x.
std::string ModuleOf(const std::string& path) {
  // Drops the extension, then the suffix: platform/line/caller_line_internal.h becomes
  // platform/line/caller_line.
  std::string module = path.substr(0, path.rfind('.'));
  const std::string internal = "_internal";
  if (module.size() > internal.size() &&
      module.compare(module.size() - internal.size(), internal.size(), internal) == 0)
    module.resize(module.size() - internal.size());
  return module;
}

// Every group of modules of one area that include each other round a cycle
// (the strongly connected components of the include graph with more than
// one module), each as "a -> b -> ... -> a" along the includes.
std::vector<std::string> IncludeCycles(const SourceTree& tree) {
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& [path, text] : tree) {
    if (!IsProductSource(path)) continue;
    std::string from = ModuleOf(path);
    // Creates the entry even when the file includes nothing of its area, so the module is still
    // visited.
    uses[from];
    for (const std::string& target : QuotedIncludes(text)) {
      if (AreaOf(target) != AreaOf(path)) continue;
      std::string to = ModuleOf(target);
      // A source including its own header is no cycle, so edges from a module to itself are left
      // out.
      if (to != from) uses[from].insert(to);
    }
  }
  // Tarjan's algorithm.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> components;
  int next = 0;
  // A std::function, since the lambda has to call itself. index is the order of the first visit;
  // low is the smallest index found reachable through modules still on the stack.
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    // visit(w) may add entries to uses for modules that are included but have no file in the tree;
    // std::map keeps references and iterators valid on insertion, so this loop can go on.
    for (const std::string& w : uses[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        // A module already off the stack belongs to a finished component and must not lower low,
        // or separate components would merge.
        low[v] = std::min(low[v], index[w]);
      }
    }
    // low equal to index marks v as the first visited module of its component, and what lies above
    // it on the stack belongs with it. Otherwise the modules stay there for an earlier caller to
    // collect.
    if (low[v] != index[v]) return;
    std::vector<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.push_back(w);
    } while (w != v);
    if (component.size() > 1) components.push_back(component);
  };
  // Walks a copy because visit can insert into uses meanwhile.
  for (const auto& entry : std::map<std::string, std::set<std::string>>(uses))
    if (!index.count(entry.first)) visit(entry.first);

  std::vector<std::string> found;
  for (const std::vector<std::string>& component : components) {
    std::set<std::string> members(component.begin(), component.end());
    // One cycle through the component's first module, found breadth first,
    // to show which includes close it.
    const std::string start = *members.begin();
    std::map<std::string, std::string> cameFrom;
    // Grows while the loop reads it by index; cameFrom keeps the module each one was first reached
    // from, which gives a shortest way back.
    std::vector<std::string> queue{start};
    std::string last;
    for (size_t i = 0; i < queue.size() && last.empty(); ++i) {
      for (const std::string& w : uses[queue[i]]) {
        if (!members.count(w)) continue;
        // An include of start closes the cycle. A component of two or more modules always has one,
        // so last is set when the search ends.
        if (w == start) {
          last = queue[i];
          break;
        }
        if (!cameFrom.count(w)) {
          cameFrom[w] = queue[i];
          queue.push_back(w);
        }
      }
    }
    std::vector<std::string> path{start};
    // Follows cameFrom back from last and inserts each module right after start, which turns the
    // order forward: if a includes b, b includes c and c includes a, then c goes in first and b
    // before it.
    for (std::string at = last; at != start; at = cameFrom[at]) path.insert(path.begin() + 1, at);
    std::string text;
    for (const std::string& module : path) text += module + " -> ";
    found.push_back(text + start + " (" + std::to_string(members.size()) + " modules in the knot)");
  }
  return found;
}

// The text with comments, string and character literals blanked out (line
// breaks kept), so that words in them are not taken for calls.
std::string CodeOnly(const std::string& text) {
  // Blanks a copy of the same length, so an offset or line number in the result fits the original
  // text too; OsCallsOutsidePlatform depends on it.
  std::string out = text;
  size_t i = 0;
  // The bound on out.size() is needed because a caller passes k + 1, which can lie past the end
  // when a literal is not closed.
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      // Searches from i + 2 so that the star of the opening cannot serve as the closing one too.
      // An unclosed comment is blanked to the end.
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
      blank(i, end);
      i = end;
    } else if (text[i] == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      // A raw string ends only at its own delimiter: after R"re( the search is for )re", and
      // quotes or backslashes before that mean nothing. The test above keeps a name that ends in R
      // from starting one.
      size_t open = text.find('(', i);
      if (open == std::string::npos) break;
      std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      size_t end = text.find(close, open);
      end = end == std::string::npos ? text.size() : end + close.size();
      blank(i, end);
      i = end;
    } else if (text[i] == '"' || text[i] == '\'') {
      // In the loop below a backslash takes the next character along, so an escaped quote does not
      // end the literal; a line break ends an unclosed one.
      char quote = text[i];
      size_t k = i + 1;
      while (k < text.size() && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// Calls and headers that reach the operating system. A member call
// (stream.read) or one qualified by our own namespace is not one; the
// global or std:: one is.
std::vector<std::string> OsCallsOutsidePlatform(const SourceTree& tree) {
  // The character before the name must not be a word character, a dot, > or a colon, which rules
  // out stream.read, p->write and platform::open. Group 2 holds std:: or :: and group 4 the
  // function name.
  static const std::regex call(
      R"((^|[^\w.>:])((std)?::)?(fopen|freopen|open|openat|read|write|pread|pwrite|close|poll|select|ioctl|fork|execl|execlp|execle|execv|execvp|execve|popen|system|mmap)\s*\()");
  static const std::regex word(R"(\b(std::filesystem|(std::)?(i|o)?fstream)\b)");
  static const std::regex header(
      R"(^[ \t]*#[ \t]*include[ \t]*<(filesystem|fstream|unistd\.h|fcntl\.h|poll\.h|termios\.h|dirent\.h|sys/ioctl\.h|sys/socket\.h|sys/stat\.h|sys/wait\.h)>)");
  std::vector<std::string> found;
  for (const auto& [path, text] : tree) {
    if (!IsProductSource(path) || AreaOf(path) == "platform") continue;
    std::string code = CodeOnly(text);
    int line = 1;
    size_t lineStart = 0;
    // The <= also takes the empty rest after a final line break; lineStart then passes the size
    // and the loop ends.
    while (lineStart <= code.size()) {
      size_t lineEnd = code.find('\n', lineStart);
      if (lineEnd == std::string::npos) lineEnd = code.size();
      std::string codeLine = code.substr(lineStart, lineEnd - lineStart);
      std::string rawLine = text.substr(lineStart, lineEnd - lineStart);
      std::smatch m;
      std::string what;
      // One finding for a line at most. Headers are tried first, or #include <fstream> would be
      // reported by the word pattern as plain fstream.
      if (std::regex_search(rawLine, m, header)) {
        const std::string name = m[1].str();
        what = "<" + name + ">";
      } else if (std::regex_search(codeLine, m, call)) {
        // A group that took no part gives an empty string, so open, ::open and std::system each
        // show as written.
        what = m[2].str() + m[4].str() + "()";
      } else if (std::regex_search(codeLine, m, word)) {
        what = m[1].str();
      }
      if (!what.empty()) found.push_back(path + ":" + std::to_string(line) + ": " + what);
      lineStart = lineEnd + 1;
      ++line;
    }
  }
  return found;
}

std::string Lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "  " + item + "\n";
  return text;
}

// --- The rules on small made-up trees ---

struct LayerCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  SourceTree tree;
  std::vector<std::string> expected;
};

class LayerRule : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerRule, FindsIncludesAgainstTheOrder) {
  EXPECT_EQ(LayerViolations(GetParam().tree), GetParam().expected);
}

// An empty expected list means the tree must pass. The indented include in
// CommonStandsOnPlatformAlone checks that leading blanks do not hide one, and wait.cpp in
// PrivateHeaderStaysInItsArea that an area may use its own private headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerRule,
    ::testing::Values(
        LayerCase{
            "DownwardIncludesPass",
            {{"game/a.cpp", "#include \"door/b.h\"\n#include \"common/c.h\"\n#include \"platform/x/d.h\"\n"},
             {"door/b.cpp", "#include \"screenkit/s.h\"\n"}},
            {}},
        LayerCase{"PlatformIncludesNothingOfOurs",
                  {{"platform/terminal/keyboard.cpp", "#include \"screenkit/kit.h\"\n"}},
                  {"platform/terminal/keyboard.cpp includes screenkit/kit.h"}},
        LayerCase{"CommonStandsOnPlatformAlone",
                  {{"common/records.cpp",
                    "#include \"platform/files/dos_files.h\"\n  #include \"screenkit/menus.h\"\n"}},
                  {"common/records.cpp includes screenkit/menus.h"}},
        LayerCase{
            "DoorDoesNotReachUp", {{"door/x.h", "#include \"game/y.h\"\n"}}, {"door/x.h includes game/y.h"}},
        LayerCase{"EditorAndGameAreSeparate",
                  {{"editor/x.cpp", "#include \"door/y.h\"\n"}, {"game/x.cpp", "#include \"editor/y.h\"\n"}},
                  {"editor/x.cpp includes door/y.h", "game/x.cpp includes editor/y.h"}},
        LayerCase{"ProductNeverIncludesTests",
                  {{"screenkit/x.cpp", "#include \"tests/support/scratch_dir.h\"\n"}},
                  {"screenkit/x.cpp includes tests/support/scratch_dir.h"}},
        LayerCase{"PrivateHeaderStaysInItsArea",
                  {{"door/x.cpp", "#include \"platform/line/caller_line_internal.h\"\n"},
                   {"platform/process/wait.cpp", "#include \"platform/terminal/input_internal.h\"\n"}},
                  {"door/x.cpp includes platform/line/caller_line_internal.h, private to platform/"}},
        LayerCase{"SystemAndForeignHeadersAreNotLayers",
                  {{"platform/x.cpp", "#include <telnet.h>\n#include \"libtelnet.h\"\n"}},
                  {}},
        LayerCase{
            "TestsAndBenchmarksMayIncludeAnything",
            {{"tests/game/x.cpp", "#include \"editor/y.h\"\n"}, {"bench/z.cpp", "#include \"game/y.h\"\n"}},
            {}}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST(CycleRule, FindsAKnotOfThreeAndNamesItsIncludes) {
  SourceTree tree = {
      {"screenkit/key_reader.cpp",
       "#include \"screenkit/key_reader.h\"\n#include \"screenkit/help_system.h\"\n"},
      {"screenkit/help_system.cpp", "#include \"screenkit/menus.h\"\n"},
      {"screenkit/menus.h", "#include \"screenkit/key_reader.h\"\n"},
      {"screenkit/text.cpp", "#include \"screenkit/menus.h\"\n"},
  };
  // text.cpp includes a module of the knot but nothing there includes it back, so it is not
  // counted; key_reader.cpp including its own header adds nothing either.
  EXPECT_EQ(IncludeCycles(tree),
            std::vector<std::string>{"screenkit/help_system -> screenkit/menus -> screenkit/key_reader -> "
                                     "screenkit/help_system (3 modules in the knot)"});
}

TEST(CycleRule, HeaderAndSourceAreOneModule) {
  // a.cpp includes b.h, b.cpp includes a.h: no file includes itself, but
  // the two modules stand on each other.
  SourceTree tree = {{"door/a.cpp", "#include \"door/b.h\"\n"}, {"door/b.cpp", "#include \"door/a.h\"\n"}};
  EXPECT_EQ(IncludeCycles(tree).size(), 1u);
}

TEST(CycleRule, PrivateHeaderBelongsToItsModule) {
  SourceTree tree = {
      {"platform/line/caller_line.cpp", "#include \"platform/line/caller_line_internal.h\"\n"},
      {"platform/line/caller_line_internal.h", "#include \"platform/line/caller_line.h\"\n"},
      {"platform/line/serial_line.cpp", "#include \"platform/line/caller_line_internal.h\"\n"}};
  // The first two files fold into one module, leaving serial_line to caller_line as the one edge,
  // with no way back.
  EXPECT_EQ(IncludeCycles(tree), std::vector<std::string>{});
}

TEST(CycleRule, CyclesAcrossTheRoomsOfOneAreaCount) {
  SourceTree tree = {{"platform/terminal/keyboard.cpp", "#include \"platform/process/wait.h\"\n"},
                     {"platform/process/wait.cpp", "#include \"platform/terminal/keyboard.h\"\n"}};
  // AreaOf looks at the first part of the path alone, so terminal/ and process/ count as one area.
  EXPECT_EQ(IncludeCycles(tree).size(), 1u);
}

TEST(CycleRule, IncludesBetweenAreasAreTheLayerRulesConcern) {
  SourceTree tree = {{"door/a.cpp", "#include \"common/b.h\"\n"},
                     {"common/b.cpp", "#include \"door/a.h\"\n"}};
  EXPECT_EQ(IncludeCycles(tree), std::vector<std::string>{});
}

struct OsCase {
  const char* name;
  std::string path;
  std::string text;
  std::vector<std::string> expected;
};

class OsRule : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsRule, FindsOsCallsOutsidePlatform) {
  EXPECT_EQ(OsCallsOutsidePlatform({{GetParam().path, GetParam().text}}), GetParam().expected);
}

// Findings read as path, line counted from 1, and name. CommentsAndTextsAreNot tries what CodeOnly
// blanks: both kinds of comment, one of them over two lines, a string, a character and a raw
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, OsRule,
    ::testing::Values(
        OsCase{"Fopen",
               "door/lock_file.cpp",
               "void f() {\n  FILE* f = fopen(\"LOCK.FW\", \"wbx\");\n}\n",
               {"door/lock_file.cpp:2: fopen()"}},
        OsCase{"GlobalAndStdQualified",
               "common/x.cpp",
               "int a = ::open(p, 0);\nstd::system(\"ls\");\n",
               {"common/x.cpp:1: ::open()", "common/x.cpp:2: std::system()"}},
        OsCase{"ReadWritePoll",
               "game/x.cpp",
               "read(fd, b, 1);\nwrite (fd, b, 1);\npoll(w, 1, 0);\n",
               {"game/x.cpp:1: read()", "game/x.cpp:2: write()", "game/x.cpp:3: poll()"}},
        OsCase{"Streams",
               "screenkit/help_file.h",
               "#include <fstream>\nstruct H { std::ifstream stream; };\n",
               {"screenkit/help_file.h:1: <fstream>", "screenkit/help_file.h:2: std::ifstream"}},
        OsCase{"Filesystem",
               "door/drop_file.cpp",
               "auto p = std::filesystem::absolute(x);\n",
               {"door/drop_file.cpp:1: std::filesystem"}},
        OsCase{"PosixHeader", "tools/x.cpp", "#include <unistd.h>\n", {"tools/x.cpp:1: <unistd.h>"}},
        OsCase{"MemberAndOwnCallsAreNot",
               "editor/x.cpp",
               "stream.read(b, 1);\np->write(b);\nplatform::LineRead(b, 1);\nRecordRead(f, 1, "
               "r);\nOpenHelpFile(n, f);\n",
               {}},
        OsCase{
            "CommentsAndTextsAreNot",
            "door/x.cpp",
            "// open() the file, read(it)\nconst char* t = \"write(\";\n/* poll(\n fopen( */ char c = '(';\n"
            "auto r = R\"(close(fd))\";\n",
            {}},
        OsCase{
            "PlatformMayCallTheSystem", "platform/files/dos_files.cpp", "int fd = open(p, O_RDONLY);\n", {}},
        OsCase{"TestsAndBenchmarksMay", "tests/door/x.cpp", "std::ofstream out(p);\n", {}}),
    [](const ::testing::TestParamInfo<OsCase>& info) { return std::string(info.param.name); });

// --- The rules on the real tree ---

SourceTree ReadTree() {
  SourceTree tree;
  // A wrong root finds no areas and gives an empty tree, which TreeIsThere catches.
  const std::filesystem::path root(FW_SOURCE_DIR);
  for (const auto& [area, allowed] : kMayInclude) {
    (void)allowed;
    // The iterator would throw on a directory that is not there.
    if (!std::filesystem::is_directory(root / area)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / area)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      // generic_string gives forward slashes on any system, which AreaOf and ModuleOf need.
      tree[std::filesystem::relative(entry.path(), root).generic_string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return tree;
}

// Reads the tree once for the whole suite, as each rule needs the full set of files; the tests
// share it and must not change it.
class SourceTreeRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tree_ = new SourceTree(ReadTree()); }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static SourceTree* tree_;
};
SourceTree* SourceTreeRules::tree_ = nullptr;

// The rules below find nothing in an empty tree and would pass; this test fails then.
TEST_F(SourceTreeRules, TreeIsThere) {
  EXPECT_GT(tree_->count("platform/process/wait.cpp"), 0u);
  EXPECT_GT(tree_->size(), 100u);
}

TEST_F(SourceTreeRules, IncludesFollowTheLayers) {
  std::vector<std::string> found = LayerViolations(*tree_);
  EXPECT_TRUE(found.empty()) << "includes against the layers:\n" << Lines(found);
}

TEST_F(SourceTreeRules, NoIncludeCycleWithinAnArea) {
  std::vector<std::string> found = IncludeCycles(*tree_);
  EXPECT_TRUE(found.empty()) << "include cycles:\n" << Lines(found);
}

TEST_F(SourceTreeRules, OnlyPlatformCallsTheSystem) {
  std::vector<std::string> found = OsCallsOutsidePlatform(*tree_);
  EXPECT_TRUE(found.empty()) << "operating system calls outside platform/:\n" << Lines(found);
}

}  // namespace
