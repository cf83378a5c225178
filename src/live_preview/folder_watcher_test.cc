#include "live_preview/folder_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/temp_dir.h"
#include "tests/wait_until.h"

namespace bm {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
namespace fs = std::filesystem;

// The quiet time is longer than any pause between the steps of a test's
// save is likely to be on a loaded machine, else one save could rightly
// give two calls.
constexpr auto kQuiet = 250ms;
constexpr auto kPoll = 40ms;
// Long enough that a second call, if one were coming, would have come.
constexpr auto kSettle = 2 * kQuiet + 2 * kPoll;

TEST(EditorFilesTest, TemporaryFilesAreKnownByName) {
  const char* temporary[] = {"article.txt~", ".article.txt.swp", ".article.txt.swo",
                             ".article.txt.swx", ".#article.txt", "#article.txt#", "4913",
                             "article.txt.tmp", ".brindlemark-12.tmp", ".goutputstream-AB12CD",
                             "article.txt.kate-swp"};
  for (const char* name : temporary) EXPECT_TRUE(IsEditorTemporaryName(name)) << name;
  const char* real[] = {"article.txt", "page.html", "swp", "article.swp.txt", "#hash.txt",
                        "4914", "49130", "tmp", ".hidden.txt", "notes.temp", "x.sw", ""};
  for (const char* name : real) EXPECT_FALSE(IsEditorTemporaryName(name)) << name;
}

// The input folder and a template folder, watched; counts the calls.
class FolderWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("in/article.txt", "Title\nBody\n");
    dir_.Write("templates/article.html", "<p>%ARTICLETEXT%</p>");
  }

  void Start(FolderWatchOptions options = {}) {
    if (options.folders.empty()) options.folders = {dir_ / "in", dir_ / "templates"};
    options.quiet_time = kQuiet;
    options.poll_interval = kPoll;
    ErrorOr<std::unique_ptr<FolderWatcher>> started = FolderWatcher::Start(
        std::move(options),
        [this] {
          std::lock_guard lock(mu_);
          ++calls_;
        },
        [this](const LivePreviewError& problem) {
          std::lock_guard lock(mu_);
          notices_.push_back(problem);
        });
    ASSERT_TRUE(started) << ErrorText(started.error());
    watcher_ = std::move(started).value();
  }

  // Waits (up to five seconds) for the calls to reach `count`, then a while
  // longer to see that no more come; returns the calls seen.
  int CallsAfter(int count) {
    testing::WaitUntil([&] { return Calls() >= count; }, 5s, 2ms);
    // A call beyond `count` ends the wait at once; none is the answer hoped for.
    testing::WaitUntil([&] { return Calls() > count; }, kSettle, 5ms);
    return Calls();
  }

  int Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

  TempDir dir_;
  std::unique_ptr<FolderWatcher> watcher_;
  std::mutex mu_;
  int calls_ = 0;
  std::vector<LivePreviewError> notices_;
};

TEST_F(FolderWatcherTest, ASaveThroughATemporaryFileIsOneChange) {
  Start();
  dir_.Write("in/.article.txt.swp", "swap");
  dir_.Write("in/article.txt.tmp", "Title\nNew body\n");
  fs::rename(dir_ / "in/article.txt.tmp", dir_ / "in/article.txt");
  fs::remove(dir_ / "in/.article.txt.swp");
  EXPECT_EQ(CallsAfter(1), 1);
}

TEST_F(FolderWatcherTest, ASaveThatRenamesTheOldFileAwayIsOneChange) {
  Start();
  // vim: probe, rename the original to a backup, write anew, drop the backup.
  dir_.Write("in/4913", "");
  fs::remove(dir_ / "in/4913");
  fs::rename(dir_ / "in/article.txt", dir_ / "in/article.txt~");
  dir_.Write("in/article.txt", "Title\nNew body\n");
  fs::remove(dir_ / "in/article.txt~");
  EXPECT_EQ(CallsAfter(1), 1);
  // The watch is on the folder, so the next save is seen too.
  dir_.Write("in/article.txt", "Title\nThird body\n");
  EXPECT_EQ(CallsAfter(2), 2);
}

TEST_F(FolderWatcherTest, ManyFilesAtOnceAreOneChange) {
  Start();
  for (int i = 0; i < 200; ++i) dir_.Write("in/a" + std::to_string(i) + ".txt", "T\nB\n");
  dir_.Write("templates/index.html", "%INDEXCONTENTS%");
  EXPECT_EQ(CallsAfter(1), 1);
}

TEST_F(FolderWatcherTest, EditorsTemporaryFilesAreNoChange) {
  Start();
  for (const char* name : {"article.txt~", ".article.txt.swp", ".#article.txt", "#article.txt#",
                           "4913", "x.tmp", ".goutputstream-XYZ123"}) {
    dir_.Write(std::string("in/") + name, "scratch");
    fs::remove(dir_ / ("in/" + std::string(name)));
  }
  EXPECT_EQ(CallsAfter(0), 0);
}

TEST_F(FolderWatcherTest, TheOutputFolderInsideTheInputFolderIsNoChange) {
  fs::create_directory_symlink(dir_ / "in", dir_ / "in-link");
  FolderWatchOptions options;
  // Spelled through a link: the same folder all the same.
  options.ignored = {dir_ / "in-link/out"};
  Start(options);
  dir_.Write("in/out/page.html", "<p>page</p>");  // the build creates it...
  dir_.Write("in/out/index.html", "<p>index</p>");
  fs::remove_all(dir_ / "in/out");                // ...or someone clears it
  dir_.Write("in/out/index.html", "<p>again</p>");
  EXPECT_EQ(CallsAfter(0), 0);

  dir_.Write("in/second.txt", "Second\nBody\n");
  EXPECT_EQ(CallsAfter(1), 1);
}

TEST_F(FolderWatcherTest, TriggerIsAChangeMergedWithFileChanges) {
  Start();
  watcher_->Trigger();
  dir_.Write("in/article.txt", "Title\nChanged\n");
  watcher_->Trigger();
  EXPECT_EQ(CallsAfter(1), 1);
}

TEST_F(FolderWatcherTest, AChangeDuringACallLeadsToAnotherCall) {
  std::mutex gate;
  gate.lock();
  FolderWatchOptions options;
  options.folders = {dir_ / "in"};
  options.quiet_time = kQuiet;
  options.poll_interval = kPoll;
  std::atomic<int> calls{0};
  ErrorOr<std::unique_ptr<FolderWatcher>> watcher = FolderWatcher::Start(
      options,
      [&] {
        if (++calls == 1) {  // a long rebuild: the next save comes meanwhile
          std::lock_guard wait(gate);
        }
      },
      nullptr);
  ASSERT_TRUE(watcher) << ErrorText(watcher.error());
  dir_.Write("in/article.txt", "Title\nOne\n");
  testing::WaitUntil([&] { return calls != 0; }, 5s, 2ms);
  ASSERT_TRUE(calls == 1);
  dir_.Write("in/article.txt", "Title\nTwo\n");
  gate.unlock();
  testing::WaitUntil([&] { return calls >= 2; }, 5s, 2ms);
  EXPECT_FALSE(testing::WaitUntil([&] { return calls > 2; }, kSettle, 5ms));
  EXPECT_EQ(calls, 2);
}

TEST_F(FolderWatcherTest, AFolderThatAppearsLaterIsWatchedFromThen) {
  FolderWatchOptions options;
  options.folders = {dir_ / "in", dir_ / "later"};
  Start(options);
  dir_.MakeDir("later");
  EXPECT_EQ(CallsAfter(1), 1);
  dir_.Write("later/template.html", "x");
  EXPECT_EQ(CallsAfter(2), 2);
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(watcher_->polling());
}

TEST_F(FolderWatcherTest, WithoutWatchesFoldersArePolledAndTheUserToldOnce) {
  FolderWatchOptions options;
  options.add_watch = [](int, const char*, std::uint32_t) {
    errno = ENOSPC;  // the system's limit of watches is reached
    return -1;
  };
  Start(options);
  EXPECT_TRUE(watcher_->polling());
  ASSERT_EQ(notices_.size(), 1u);  // for two folders
  EXPECT_EQ(notices_[0].kind, LivePreviewError::Kind::kWatchLimitReached);
  EXPECT_EQ(ErrorText(notices_[0]),
            "the system's limit of watched folders is reached (fs.inotify.max_user_watches): "
            "checking " + (dir_ / "in") + " for changes every second instead");

  dir_.Write("in/.article.txt.swp", "swap");  // still no change
  EXPECT_EQ(CallsAfter(0), 0);
  dir_.Write("in/article.txt", "Title\nA longer body\n");
  EXPECT_EQ(CallsAfter(1), 1);
  fs::remove(dir_ / "templates/article.html");
  EXPECT_EQ(CallsAfter(2), 2);
  std::lock_guard lock(mu_);
  EXPECT_EQ(notices_.size(), 1u);
}

// The input folder watched with its subfolders, as the live preview
// watches it: a site's stylesheets and pictures lie in folders of their own.
class FolderTreeTest : public FolderWatcherTest {
 protected:
  void StartTree(FolderWatchOptions options = {}) {
    options.folderTrees = {dir_ / "in"};
    options.folders = {dir_ / "templates"};
    Start(std::move(options));
  }
};

TEST_F(FolderTreeTest, SubfoldersAtAnyDepthAreWatchedAsTheyComeAndGo) {
  dir_.Write("in/css/site.css", "body { color: black; }");
  StartTree();
  dir_.Write("in/css/site.css", "body { color: navy; }");
  EXPECT_EQ(CallsAfter(1), 1);

  // Made in one go, so the inner folder is there before the outer one's
  // watch is: it is found by listing.
  dir_.MakeDir("in/img/icons");
  EXPECT_EQ(CallsAfter(2), 2);
  dir_.Write("in/img/icons/a.png", "png");
  EXPECT_EQ(CallsAfter(3), 3);

  // Moved within the tree: watched at its new name (inotify would hand the
  // folder's old watch back if it were asked before letting go of it).
  fs::rename(dir_ / "in/img", dir_ / "in/pictures");
  EXPECT_EQ(CallsAfter(4), 4);
  dir_.Write("in/pictures/icons/a.png", "png again");
  EXPECT_EQ(CallsAfter(5), 5);

  // Removed and made again at the same name: watched again.
  fs::remove_all(dir_ / "in/pictures");
  EXPECT_EQ(CallsAfter(6), 6);
  dir_.MakeDir("in/pictures/icons");
  EXPECT_EQ(CallsAfter(7), 7);
  dir_.Write("in/pictures/icons/b.png", "png");
  EXPECT_EQ(CallsAfter(8), 8);
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(watcher_->polling());
}

TEST_F(FolderTreeTest, HiddenFoldersAndTheOutputFolderInTheTreeAreNoChange) {
  dir_.Write("in/.git/HEAD", "ref: refs/heads/main");
  dir_.Write("in/out/index.html", "<p>index</p>");
  dir_.MakeDir("in/css");
  FolderWatchOptions options;
  options.ignored = {dir_ / "in/out"};
  StartTree(options);
  dir_.Write("in/.git/HEAD", "ref: refs/heads/other");
  dir_.Write("in/.git/objects/ab/cdef", "object");
  dir_.Write("in/css/.sass-cache/site.css", "cache");  // hidden, one level down
  dir_.Write("in/out/css/site.css", "copied");         // the build copies a site file
  fs::remove_all(dir_ / "in/out");                     // someone clears the output...
  dir_.Write("in/out/img/a.png", "copied again");      // ...and the build fills it again
  EXPECT_EQ(CallsAfter(0), 0);

  dir_.Write("in/css/site.css", "body { color: navy; }");
  EXPECT_EQ(CallsAfter(1), 1);
}

TEST_F(FolderTreeTest, WithoutWatchesSubfoldersArePolledToo) {
  FolderWatchOptions options;
  options.add_watch = [](int, const char*, std::uint32_t) {
    errno = ENOSPC;
    return -1;
  };
  options.ignored = {dir_ / "in/out"};
  StartTree(options);
  ASSERT_TRUE(watcher_->polling());
  dir_.MakeDir("in/img");
  EXPECT_EQ(CallsAfter(1), 1);
  dir_.MakeDir("in/img/icons");  // found by listing a subfolder
  EXPECT_EQ(CallsAfter(2), 2);
  dir_.Write("in/img/icons/a.png", "png");
  EXPECT_EQ(CallsAfter(3), 3);
  dir_.Write("in/.git/HEAD", "ref");
  dir_.Write("in/out/img/a.png", "copied");
  EXPECT_EQ(CallsAfter(3), 3);
  fs::remove_all(dir_ / "in/img");
  EXPECT_EQ(CallsAfter(4), 4);
  std::lock_guard lock(mu_);
  EXPECT_EQ(notices_.size(), 1u);
}

}  // namespace
}  // namespace bm
