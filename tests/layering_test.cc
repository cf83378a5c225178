// The folders under src/ include each other one way only, and the core
// includes no Qt header. Read from the sources and their CMakeLists.txt, so
// a new include that breaks the layering fails here. The template windows
// live beside the template library (templates/) but stand above the run,
// which they preview: they count as a part of their own, "templates/windows".
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bm {
namespace {

namespace fs = std::filesystem;

// Folder -> folders its sources include (tests included: a test may use
// only what its own folder may).
using Graph = std::map<std::string, std::set<std::string>>;

struct Include {
  std::string file;
  std::string header;
};

std::vector<Include> IncludesUnder(const fs::path& src) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
    std::ifstream in(entry.path());
    std::smatch match;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, match, include))
        found.push_back({fs::relative(entry.path(), src).string(), match[1]});
  }
  return found;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Which target each source file under `src` is built into, from the
// target_sources() blocks of the folders' CMakeLists.txt ("ui/main.cc" ->
// "brindlemark"). A header counts with its source file.
std::map<std::string, std::string> TargetsOf(const fs::path& src) {
  static const std::regex block(R"(target_sources\(\s*([\w-]+)\s+PRIVATE([^)]*)\))");
  std::map<std::string, std::string> targets;
  for (const auto& folder : fs::directory_iterator(src)) {
    std::ifstream in(folder.path() / "CMakeLists.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it) {
      std::istringstream files((*it)[2].str());
      for (std::string file; files >> file;) {
        const std::string path = folder.path().filename().string() + "/" + file;
        targets[path] = (*it)[1];
        targets[path.substr(0, path.rfind('.')) + ".h"] = (*it)[1];
      }
    }
  }
  return targets;
}

bool IsWindowTarget(const std::string& target) {
  return target == "brindlemark_ui" || target == "brindlemark_ui_tests" ||
         target == "brindlemark";
}

// The part of the program a file belongs to: its folder, with the template
// windows apart from the template library.
std::string PartOf(const std::string& path, const std::map<std::string, std::string>& targets) {
  const std::string folder = FolderOf(path);
  const auto target = targets.find(path);
  if (folder == "templates" && target != targets.end() && IsWindowTarget(target->second))
    return "templates/windows";
  return folder;
}

// A cycle in `graph` as "a -> b -> a", or "" when there is none.
std::string FindCycle(const Graph& graph) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    if (const auto it = graph.find(node); it != graph.end()) {
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p)
            cycle += *p + " -> ";
          cycle += next;
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[node] = 2;
    return false;
  };
  for (const auto& [node, edges] : graph)
    if (state[node] == 0 && visit(node)) return cycle;
  return {};
}

TEST(LayeringTest, FindsACycle) {
  EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}), "");
  EXPECT_EQ(FindCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), "b -> c -> b");
}

TEST(LayeringTest, SourceFoldersIncludeEachOtherOneWay) {
  const fs::path src = fs::path(BRINDLEMARK_SOURCE_DIR) / "src";
  const std::map<std::string, std::string> targets = TargetsOf(src);
  Graph graph;
  for (const Include& include : IncludesUnder(src)) {
    if (!fs::is_directory(src / FolderOf(include.header))) continue;  // not ours
    const std::string from = PartOf(include.file, targets);
    const std::string to = PartOf(include.header, targets);
    graph[from];
    if (to != from) graph[from].insert(to);
  }
  ASSERT_GE(graph.size(), 6u) << "the sources were not found under " << src;
  EXPECT_EQ(FindCycle(graph), "");
}

TEST(LayeringTest, TheCoreIncludesNoQt) {
  const fs::path src = fs::path(BRINDLEMARK_SOURCE_DIR) / "src";
  const std::map<std::string, std::string> targets = TargetsOf(src);
  ASSERT_EQ(targets.at("workspace/workspace.cc"), "brindlemark_core");
  ASSERT_EQ(targets.at("templates/frm_template_editor.h"), "brindlemark_ui");
  for (const Include& include : IncludesUnder(src)) {
    const auto target = targets.find(include.file);
    if (target == targets.end() || IsWindowTarget(target->second)) continue;
    EXPECT_FALSE(include.header.starts_with("Q") || include.header.starts_with("qt"))
        << include.file << " includes " << include.header;
  }
}

}  // namespace
}  // namespace bm
