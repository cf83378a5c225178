// Publishing to a folder: what is sent, in which order, what is removed,
// and a publish cut anywhere that ends equal when run again.
#include "publish/publisher.h"

#include <gtest/gtest.h>

#include <map>

#include "publish/folder_remote.h"
#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using Files = std::map<std::string, std::string>;

// A destination that notes the order of what is done to it, and can be
// cut: after `cut_after` more changes, every call fails as a lost
// connection does, a write leaving half its bytes behind.
class WatchedRemote final : public Remote {
 public:
  explicit WatchedRemote(Remote& inner) : inner_(inner) {}

  bool List(std::vector<RemoteFile>* files, RemoteError* err) override {
    return Lost(err) ? false : inner_.List(files, err);
  }
  bool Read(const std::string& name, std::string* bytes, RemoteError* err) override {
    return Lost(err) ? false : inner_.Read(name, bytes, err);
  }
  bool Write(const std::string& name, const PieceSource& next, RemoteError* err) override {
    if (Lost(err)) return false;
    if (Cut()) {
      // Half the first piece reaches the server, then the line drops.
      const std::string half(next().substr(0, 3));
      bool given = false;
      inner_.Write(name, [&]() -> std::string_view {
        if (given) return {};
        given = true;
        return half;
      }, nullptr);
      return Lost(err);
    }
    return inner_.Write(name, next, err);
  }
  bool Rename(const std::string& from, const std::string& to, RemoteError* err) override {
    if (Lost(err) || Cut()) return Lost(err);
    if (refuse_rename_over_ && inner_.Read(to, &scratch_, nullptr)) {
      ++refused_;
      *err = {RemoteErrorKind::kExists, "test", "File exists"};
      return false;
    }
    renamed_.push_back(to);
    return inner_.Rename(from, to, err);
  }
  bool Remove(const std::string& name, RemoteError* err) override {
    if (Lost(err) || Cut()) return Lost(err);
    removed_.push_back(name);
    return inner_.Remove(name, err);
  }

  void CutAfter(int changes) { cut_after_ = changes; }
  void RefuseRenameOver() { refuse_rename_over_ = true; }
  std::vector<std::string> renamed_, removed_;
  int refused_ = 0;  // renames refused for finding their target there

 private:
  bool Cut() {
    if (cut_after_ < 0) return false;
    if (cut_after_ == 0) {
      lost_ = true;
      return true;
    }
    --cut_after_;
    return false;
  }
  bool Lost(RemoteError* err) const {
    if (lost_ && err) *err = {RemoteErrorKind::kConnectionLost, "test", "Connection lost"};
    return lost_;
  }

  Remote& inner_;
  int cut_after_ = -1;
  bool lost_ = false;
  bool refuse_rename_over_ = false;
  std::string scratch_;
};

class PublisherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile("/site/index.html", "<a href=a.html>a</a><a href=b.html>b</a>");
    fs_.AddFile("/site/a.html", "<img src=img/a.png>");
    fs_.AddFile("/site/b.html", "page b");
    fs_.AddFile("/site/feed.xml", "<feed/>");
    fs_.AddFile("/site/img/a.png", "PNG-A");
    fs_.AddFile("/site/css/site.css", "body{}");
    fs_.AddDir("/remote");
  }

  PublishOutcome Publish(Remote& remote, PublishOptions options = {}) {
    options.cachePath = "/cache/manifest";
    return bm::Publish(fs_, "/site", "index.html", remote, options);
  }
  PublishOutcome Publish(PublishOptions options = {}) { return Publish(folder_, options); }

  // The destination's files, the manifest left out.
  Files Remote() const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/remote/") && path != "/remote/.brindlemark-published")
        files[path.substr(8)] = *fs_.Contents(path);
    return files;
  }
  Files Site() const {
    Files files;
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/site/")) files[path.substr(6)] = *fs_.Contents(path);
    return files;
  }

  MemoryFileSystem fs_;
  FolderRemote folder_{fs_, "/remote"};
};

TEST_F(PublisherTest, OnlyWhatChangedIsSentAndOnlyWhatIsOursRemoved) {
  fs_.AddFile("/remote/by-hand.txt", "the server's own");
  WatchedRemote remote(folder_);
  PublishOutcome first = Publish(remote);
  ASSERT_EQ(first.status, PublishStatus::kDone) << first.error.reason;
  EXPECT_EQ(first.uploaded, 6);
  Files expected = Site();
  expected["by-hand.txt"] = "the server's own";
  EXPECT_EQ(Remote(), expected);
  // Linked files first, then the pages, then the index and the feed; the
  // manifest after them.
  EXPECT_EQ(remote.renamed_,
            (std::vector<std::string>{"css/site.css", "img/a.png", "a.html", "b.html",
                                      "feed.xml", "index.html", ".brindlemark-published"}));

  // Nothing changed: nothing sent.
  PublishOutcome again = Publish();
  EXPECT_EQ(again.uploaded, 0);
  EXPECT_EQ(again.unchanged, 6);

  // One article added, one gone: the new page and the index go up, the
  // old page is removed; the server's own file stays.
  fs_.AddFile("/site/c.html", "page c");
  fs_.AddFile("/site/index.html", "<a href=a.html>a</a><a href=c.html>c</a>");
  fs_.RemoveFile("/site/b.html", nullptr);
  PublishOutcome update = Publish();
  ASSERT_EQ(update.status, PublishStatus::kDone);
  EXPECT_EQ(update.toUpload, (std::vector<std::string>{"c.html", "index.html"}));
  EXPECT_EQ(update.toRemove, std::vector<std::string>{"b.html"});
  expected = Site();
  expected["by-hand.txt"] = "the server's own";
  EXPECT_EQ(Remote(), expected);
}

TEST_F(PublisherTest, WhatWasChangedOnTheServerByHandIsPutBack) {
  ASSERT_EQ(Publish().status, PublishStatus::kDone);
  fs_.RemoveFile("/remote/img/a.png", nullptr);
  fs_.AddFile("/remote/b.html", "defaced");       // another size
  fs_.AddFile("/remote/feed.xml", "<FEED/>");     // the same size, another time
  fs_.AddFile("/remote/a.html", "a stray page");  // a file of ours, by hand
  PublishOutcome outcome = Publish();
  ASSERT_EQ(outcome.status, PublishStatus::kDone);
  EXPECT_EQ(outcome.toUpload,
            (std::vector<std::string>{"img/a.png", "a.html", "b.html", "feed.xml"}));
  EXPECT_EQ(Remote(), Site());
}

TEST_F(PublisherTest, ADryRunAndTooManyDeletionsChangeNothing) {
  ASSERT_EQ(Publish().status, PublishStatus::kDone);
  for (const char* name : {"a.html", "b.html", "img/a.png"}) fs_.RemoveFile(std::string("/site/") + name, nullptr);
  fs_.AddFile("/site/new.html", "new");
  const Files before = Remote();

  PublishOutcome dry = Publish({.dryRun = true});
  EXPECT_EQ(dry.status, PublishStatus::kDone);
  EXPECT_EQ(dry.toUpload, std::vector<std::string>{"new.html"});
  EXPECT_EQ(dry.toRemove, (std::vector<std::string>{"a.html", "b.html", "img/a.png"}));
  EXPECT_EQ(Remote(), before);

  PublishOutcome limited = Publish({.maxDeletes = 2});
  EXPECT_EQ(limited.status, PublishStatus::kTooManyDeletions);
  EXPECT_EQ(limited.deletions, 3);
  EXPECT_EQ(Remote(), before);

  EXPECT_EQ(Publish({.maxDeletes = 3}).status, PublishStatus::kDone);
  EXPECT_EQ(Remote(), Site());
}

TEST_F(PublisherTest, AServerThatWillNotRenameOverAFileIsHandled) {
  ASSERT_EQ(Publish().status, PublishStatus::kDone);
  fs_.AddFile("/site/a.html", "page a, changed");
  fs_.AddFile("/site/b.html", "page b, changed");
  fs_.AddFile("/site/c.html", "page c, new");
  WatchedRemote remote(folder_);
  remote.RefuseRenameOver();
  PublishOutcome outcome = Publish(remote);
  ASSERT_EQ(outcome.status, PublishStatus::kDone) << outcome.error.reason;
  EXPECT_TRUE(outcome.renameOverRefused);
  EXPECT_EQ(Remote(), Site());
  // Refused once: then the old copies of b.html and the manifest went
  // first, without asking again; the new page was renamed in as it was.
  EXPECT_EQ(remote.refused_, 1);
  EXPECT_EQ(remote.removed_, (std::vector<std::string>{"a.html", "b.html",
                                                       ".brindlemark-published"}));
}

TEST_F(PublisherTest, APublishCutAnywhereEndsEqualWhenRunAgain) {
  const Files original = Site();
  const auto change = [&] {
    for (int i = 0; i < 40; ++i)
      fs_.AddFile("/site/img/new-" + std::to_string(i) + ".png", "NEW-" + std::to_string(i));
    fs_.AddFile("/site/index.html", "a new index");
    fs_.RemoveFile("/site/b.html", nullptr);
  };
  for (int cut = 0; cut < 100; ++cut) {
    SCOPED_TRACE(cut);
    // A site published once, then changed.
    for (const std::string& path : fs_.Files())
      if (path.starts_with("/remote/") || path.starts_with("/cache/") ||
          path.starts_with("/site/"))
        fs_.RemoveFile(path, nullptr);
    for (const auto& [name, bytes] : original) fs_.AddFile("/site/" + name, bytes);
    ASSERT_EQ(Publish().status, PublishStatus::kDone);
    const Files published = Remote();
    change();
    const Files site = Site();

    WatchedRemote remote(folder_);
    remote.CutAfter(cut);
    Publish(remote);
    // No name ever holds part of a file: each holds its old bytes or its new.
    for (const auto& [name, bytes] : Remote()) {
      if (IsUploadTemporaryName(name.substr(name.rfind('/') + 1))) continue;
      const bool old = published.contains(name) && published.at(name) == bytes;
      const bool now = site.contains(name) && site.at(name) == bytes;
      EXPECT_TRUE(old || now) << name << " holds " << bytes;
    }
    const PublishOutcome again = Publish();
    ASSERT_EQ(again.status, PublishStatus::kDone) << again.error.reason;
    EXPECT_EQ(Remote(), site);  // nothing missing, nothing stray
  }
}

}  // namespace
}  // namespace bm
