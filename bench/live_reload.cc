// The live preview's loop, timed: from an article saved (written beside
// itself and renamed over the old file, as editors do) to the reload
// message at every open page.
//
//   bench_live_reload APP_FOLDER INPUT_FOLDER OUTPUT_FOLDER [TABS] [ROUNDS]
//
// APP_FOLDER holds the example templates (classic.html, classic-index.html);
// INPUT_FOLDER a corpus of bench_make_corpus; OUTPUT_FOLDER an empty folder.
// TABS pages listen for reloads (default 1), ROUNDS saves are timed
// (default 10). The builds keep their record beside the output folder
// (OUTPUT_FOLDER.records), so a save rebuilds what it changed, as in the
// program. For each round it prints the time from the save to the first
// and to the last listener's reload message; the wait before the build
// started (the watcher's quiet time, 150 ms by default, and the event's
// way to it); the build; and the time from the build's start to the last
// listener's reload message, which is what the preview costs once the
// quiet time is over. Then the median and the best of each.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "live_preview/live_preview.h"
#include "project/site_build.h"
#include "tests/http_test_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using bm::testing::Get;
using bm::testing::HttpConnection;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string FirstArticle(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.front();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s APP_FOLDER INPUT_FOLDER OUTPUT_FOLDER [TABS] [ROUNDS]\n",
                 argv[0]);
    return 2;
  }
  const int tabs = argc > 4 ? std::stoi(argv[4]) : 1;
  const int rounds = argc > 5 ? std::stoi(argv[5]) : 10;
  const bm::Workspace workspace(bm::RealFileSystem(), argv[1], std::string(argv[3]) + ".records");
  bm::ProjectSettings settings;
  settings.inputFolder = argv[2];
  settings.outputFolder = argv[3];
  settings.snippetLength = 3;  // "300 Characters"
  const auto build = [&] {
    return bm::BuildSite(workspace, settings, "classic.html", "classic-index.html");
  };

  const auto first_start = Clock::now();
  const bm::SiteBuild first = build();
  if (!first.error.empty()) {
    std::fprintf(stderr, "the first build failed: %s\n", first.error.c_str());
    return 1;
  }
  std::printf("first build: %d pages in %.0f ms\n", first.outcome.pagesWritten,
              Ms(Clock::now() - first_start));

  std::atomic<double> build_ms{0};
  std::atomic<Clock::rep> build_start{0};
  bm::LivePreviewOptions options;
  options.server.folder = settings.outputFolder;
  options.server.port = 0;
  options.watch.folders = {settings.inputFolder, workspace.Folder("ArticleTemplates"),
                           workspace.Folder("IndexTemplates")};
  options.watch.ignored = {settings.outputFolder};
  auto started = bm::LivePreview::Start(
      options,
      [&] {
        const auto start = Clock::now();
        build_start = start.time_since_epoch().count();
        const bm::SiteBuild result = build();
        build_ms = Ms(Clock::now() - start);
        return bm::RebuildResult{result.changed, result.error};
      },
      nullptr);
  if (!started) {
    std::fprintf(stderr, "the preview did not start: %s\n",
                 bm::ErrorText(started.error()).c_str());
    return 1;
  }
  const std::unique_ptr<bm::LivePreview> preview = std::move(started).value();
  const int port = preview->server()->port();

  std::vector<std::unique_ptr<HttpConnection>> listeners;
  for (int i = 0; i < tabs; ++i) {
    auto listener = std::make_unique<HttpConnection>(port);
    if (!listener->Send(Get("/__brindlemark/events", port)) ||
        listener->ReadUntil("event: reload").empty() || listener->ReadUntil("\n\n").empty()) {
      std::fprintf(stderr, "listener %d did not connect\n", i);
      return 1;
    }
    listeners.push_back(std::move(listener));
  }

  const std::string article = FirstArticle(settings.inputFolder);
  std::string original;
  {
    std::ifstream in(article, std::ios::binary);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<double> firsts, lasts, waits, builds, afters;
  std::printf("%d tabs listening; quiet time %lld ms\n", tabs,
              static_cast<long long>(options.watch.quiet_time.count()));
  std::printf("round  first reload ms  last reload ms  wait ms  build ms  build to last ms\n");
  for (int round = 0; round < rounds; ++round) {
    {
      std::ofstream out(article + ".tmp", std::ios::binary);
      out << original << "Saved in round " << round << ".\r\n";
    }
    const auto saved = Clock::now();
    std::filesystem::rename(article + ".tmp", article);
    double first_ms = 0, last_ms = 0;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
      if (listeners[i]->ReadUntil("event: reload").empty() ||
          listeners[i]->ReadUntil("\n\n").empty()) {
        std::fprintf(stderr, "no reload at listener %zu in round %d\n", i, round);
        return 1;
      }
      const double ms = Ms(Clock::now() - saved);
      if (i == 0) first_ms = ms;
      last_ms = ms;
    }
    const double wait_ms = Ms(Clock::time_point(Clock::duration(build_start.load())) - saved);
    firsts.push_back(first_ms);
    lasts.push_back(last_ms);
    waits.push_back(wait_ms);
    builds.push_back(build_ms);
    afters.push_back(last_ms - wait_ms);
    std::printf("%5d  %15.1f  %14.1f  %7.1f  %8.1f  %16.1f\n", round + 1, first_ms, last_ms,
                wait_ms, builds.back(), afters.back());
  }
  const auto best = [](const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
  };
  std::printf("median %15.1f  %14.1f  %7.1f  %8.1f  %16.1f\n", Median(firsts), Median(lasts),
              Median(waits), Median(builds), Median(afters));
  std::printf("best   %15.1f  %14.1f  %7.1f  %8.1f  %16.1f\n", best(firsts), best(lasts),
              best(waits), best(builds), best(afters));
  return 0;
}
