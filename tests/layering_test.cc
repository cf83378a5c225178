// The folders under src/ include each other one way only, and the core
// folders include no Qt header. Read from the sources themselves, so a new
// include that breaks the layering fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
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
    const std::string from = FolderOf(include.file);
    const std::string to = FolderOf(include.header);
    graph[from];
    if (to != from && fs::is_directory(src / to)) graph[from].insert(to);
  }
  ASSERT_GE(graph.size(), 6u) << "the sources were not found under " << src;
  EXPECT_EQ(FindCycle(graph), "");
}

TEST(LayeringTest, TheCoreIncludesNoQt) {
  const fs::path src = fs::path(BRINDLEMARK_SOURCE_DIR) / "src";
  // The template windows live beside the template library; every other
  // file of these folders is core.
  const std::set<std::string> core = {"workspace", "generator", "templates", "cli"};
  for (const Include& include : IncludesUnder(src)) {
    if (!core.contains(FolderOf(include.file))) continue;
    if (fs::path(include.file).filename().string().starts_with("frm_")) continue;
    EXPECT_FALSE(include.header.starts_with("Q") || include.header.starts_with("qt"))
        << include.file << " includes " << include.header;
  }
}

}  // namespace
}  // namespace bm
