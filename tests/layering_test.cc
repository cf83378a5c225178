// The folders under src/ include each other one way only, each folder is
// wholly core or wholly windows, and the core includes no Qt header and no
// window folder. Read from the sources and their CMakeLists.txt, so a new
// include that breaks the layering fails here.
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

// Whether each folder is built into the windows (true) or the core (false);
// a folder whose sources go to both sides is named in *mixed.
std::map<std::string, bool> WindowFolders(const std::map<std::string, std::string>& targets,
                                          std::set<std::string>* mixed) {
  std::map<std::string, bool> windows;
  for (const auto& [path, target] : targets) {
    const std::string folder = FolderOf(path);
    const bool window = IsWindowTarget(target);
    const auto [it, added] = windows.emplace(folder, window);
    if (!added && it->second != window) mixed->insert(folder);
  }
  return windows;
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
  Graph graph;
  for (const Include& include : IncludesUnder(src)) {
    if (!fs::is_directory(src / FolderOf(include.header))) continue;  // not ours
    const std::string from = FolderOf(include.file);
    const std::string to = FolderOf(include.header);
    graph[from];
    if (to != from) graph[from].insert(to);
  }
  ASSERT_GE(graph.size(), 7u) << "the sources were not found under " << src;
  EXPECT_EQ(FindCycle(graph), "");
}

TEST(LayeringTest, EachFolderIsCoreOrWindows) {
  const fs::path src = fs::path(BRINDLEMARK_SOURCE_DIR) / "src";
  std::set<std::string> mixed;
  const std::map<std::string, bool> windows = WindowFolders(TargetsOf(src), &mixed);
  for (const std::string& folder : mixed)
    ADD_FAILURE() << folder << " holds core and window sources";
  ASSERT_FALSE(windows.at("workspace"));
  ASSERT_FALSE(windows.at("library"));
  ASSERT_TRUE(windows.at("template_windows"));
  for (const auto& entry : fs::directory_iterator(src))
    EXPECT_TRUE(windows.contains(entry.path().filename().string()))
        << entry.path() << " builds nothing";
}

TEST(LayeringTest, TheCoreIncludesNoQtAndNoWindowFolder) {
  const fs::path src = fs::path(BRINDLEMARK_SOURCE_DIR) / "src";
  std::set<std::string> mixed;
  const std::map<std::string, bool> windows = WindowFolders(TargetsOf(src), &mixed);
  for (const Include& include : IncludesUnder(src)) {
    const auto from = windows.find(FolderOf(include.file));
    if (from == windows.end() || from->second) continue;
    EXPECT_FALSE(include.header.starts_with("Q") || include.header.starts_with("qt"))
        << include.file << " includes " << include.header;
    const auto to = windows.find(FolderOf(include.header));
    EXPECT_FALSE(to != windows.end() && to->second)
        << include.file << " includes the window header " << include.header;
  }
}

}  // namespace
}  // namespace bm
