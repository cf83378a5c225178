// The template editor's preview is made off the window's thread: the
// window goes on while the articles are read, the page is shown once it is
// in, and of previews asked for in a row only the newest is shown.
#include "template_windows/template_previewer.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "tests/template_editor_fixture.h"
#include "tests/type_text.h"
#include "tests/window_wait.h"
#include "workspace/file_system.h"

namespace bm {
namespace {

using namespace std::chrono_literals;

// The disk, where opening a file of the gated folder waits until the test
// opens the gate (or, so that a preview made on the window's thread cannot
// hang the test, until ten seconds have passed).
class GatedFileSystem : public FileSystem {
 public:
  explicit GatedFileSystem(const std::string& folder)
      : folder_(folder + "/"),
        resolved_(std::filesystem::weakly_canonical(folder).string() + "/") {}

  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // True once a file of the gated folder is being opened.
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  // True once one has been opened, past the gate.
  bool passed() {
    std::lock_guard lock(mutex_);
    return passed_;
  }

  FileInfo Stat(const std::string& path, bool follow_links) override {
    return disk_.Stat(path, follow_links);
  }
  bool ListDir(const std::string& dir, std::vector<DirEntry>* entries, FileError* err) override {
    return disk_.ListDir(dir, entries, err);
  }
  bool MakeDir(const std::string& path, FileError* err) override {
    return disk_.MakeDir(path, err);
  }
  std::unique_ptr<ReadableFile> OpenFile(const std::string& path, bool follow_links,
                                         FileError* err) override {
    if (path.starts_with(folder_) || path.starts_with(resolved_)) {
      std::unique_lock lock(mutex_);
      reached_ = true;
      opened_.wait_for(lock, 10s, [this] { return open_; });
      passed_ = true;
    }
    return disk_.OpenFile(path, follow_links, err);
  }
  bool CreateFile(const std::string& path, std::span<const std::string_view> pieces,
                  const NewFileOptions& options, FileError* err) override {
    return disk_.CreateFile(path, pieces, options, err);
  }
  bool Rename(const std::string& from, const std::string& to, FileError* err) override {
    return disk_.Rename(from, to, err);
  }
  bool RemoveFile(const std::string& path, FileError* err) override {
    return disk_.RemoveFile(path, err);
  }
  bool Sync(const std::string& path, FileError* err) override { return disk_.Sync(path, err); }
  std::unique_ptr<FolderLock> LockFolder(const std::string& path, FileError* err) override {
    return disk_.LockFolder(path, err);
  }

 private:
  FileSystem& disk_ = RealFileSystem();
  const std::string folder_, resolved_;  // as given, and as the disk spells it
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  bool reached_ = false;
  bool passed_ = false;
};

class TemplatePreviewerTest : public testing::TemplateEditorFixture {
 protected:
  TemplatePreviewerTest() {
    dir_.Write("in/tea.txt", "Green Tea\r\nSteep it briefly.\r\n");
    dir_.Write("in/coffee.txt", "Coffee\r\nGrind it fresh.\r\n");
    dir_.MakeDir("out");
    workspace_ = Workspace(gated_, dir_.path());
    Session().SetFolder(ProjectFolder::kInput, dir_ / "in");
    Session().SetFolder(ProjectFolder::kOutput, dir_ / "out");
  }

  void TearDown() override {
    gated_.Open();  // an editor closed in the middle of a preview waits for it
    TemplateEditorFixture::TearDown();
  }

  // The page the browser was last asked to open.
  std::string Shown() {
    if (window_system_.openedPages.isEmpty()) return "";
    std::ifstream in(window_system_.openedPages.back().toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  GatedFileSystem gated_{dir_ / "in"};
};

TEST_F(TemplatePreviewerTest, TheWindowGoesOnWhileTheArticlesAreRead) {
  TemplateEditor* editor = Open(TemplateKind::kIndex, "i.html", "<ul>%INDEXCONTENTS%</ul>");
  ASSERT_TRUE(editor->Preview());
  EXPECT_FALSE(gated_.passed()) << "the articles were read on the window's thread";
  ASSERT_TRUE(testing::WaitWithEvents([&] { return gated_.reached(); }));
  // The articles are being read, elsewhere: the window still takes typing.
  EXPECT_TRUE(editor->previewPending());
  QTest::keyClicks(Box(editor), "x");
  EXPECT_TRUE(editor->hasUnsavedChanges());
  EXPECT_TRUE(window_system_.openedPages.isEmpty());

  gated_.Open();
  ASSERT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
  ASSERT_EQ(window_system_.openedPages.size(), 1u);
  const std::string page = Shown();
  EXPECT_NE(page.find("Coffee"), std::string::npos) << page;
  EXPECT_NE(page.find("Green Tea"), std::string::npos) << page;
  EXPECT_NE(page.find("<ul>"), std::string::npos) << page;
}

TEST_F(TemplatePreviewerTest, OfPreviewsAskedForInARowTheNewestIsShown) {
  TemplateEditor* editor = Open(TemplateKind::kIndex, "i.html", "first %INDEXCONTENTS%");
  ASSERT_TRUE(editor->Preview());
  ASSERT_TRUE(testing::WaitWithEvents([&] { return gated_.reached(); }));
  // While the first is made, two more are asked for: the second waits,
  // then gives way to the third.
  for (const char* text : {"second %INDEXCONTENTS%", "third %INDEXCONTENTS%"}) {
    Box(editor)->setPlainText(text);
    ASSERT_TRUE(editor->Preview());
  }
  gated_.Open();
  ASSERT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
  ASSERT_EQ(window_system_.openedPages.size(), 1u) << "the first preview's page is dropped";
  EXPECT_EQ(Shown().rfind("third ", 0), 0u) << Shown();
}

}  // namespace
}  // namespace bm
