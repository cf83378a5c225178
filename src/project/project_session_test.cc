/*
 * Tests ProjectSession over an in-memory file system that holds two article templates, one index
 * template and an empty Projects folder, with the recent project list kept in memory. Each test
 * makes its session through Start, which records every change notification in heard_. The tests
 * can then check both the resulting settings and which parts listeners were told of. They cover
 * the starting state, which edits mark the project changed, how the two listing orders exclude
 * each other, saving and reopening project files, refreshing the template lists, opens and saves
 * that fail, the recent project list, and a listener that stops itself.
 */
#include "project/project_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "workspace/memory_file_system.h"

namespace bm {
namespace {

using Part = ProjectPart;

// Keeps the recent projects as a program run would between two sessions.
class MemoryRecentStore : public RecentProjectsStore {
 public:
  // Returns paths as it stands, so a test that sets paths before Start stands for what an earlier
  // session stored.
  std::vector<std::string> Load() const override { return paths; }
  void Store(const std::vector<std::string>& stored) override {
    paths = stored;
    // Counts every Store call the session makes.
    ++stores;
  }
  std::vector<std::string> paths;
  int stores = 0;
};

class ProjectSessionTest : public ::testing::Test {
 protected:
  // b.html is added before a.html, so the sorted order the tests expect comes from the session,
  // not from the order of insertion.
  ProjectSessionTest() {
    fs_.AddFile("/app/ArticleTemplates/b.html", "");
    fs_.AddFile("/app/ArticleTemplates/a.html", "");
    fs_.AddFile("/app/IndexTemplates/index.html", "");
    fs_.AddDir("/app/Projects");
  }

  // A session whose every notification is recorded in heard_.
  ProjectSession& Start() {
    // Each call replaces session_, which destroys the previous session. heard_ is not cleared
    // here, so a test that starts several sessions clears it itself.
    session_ = std::make_unique<ProjectSession>(workspace_, &recent_);
    session_->Listen([this](ProjectParts parts) { heard_.push_back(parts); });
    return *session_;
  }

  MemoryFileSystem fs_;
  // Declared after fs_ because members are built in declaration order and the workspace is given
  // fs_; session_, declared last but one, is destroyed before the workspace and the store it was
  // handed.
  Workspace workspace_{fs_, "/app"};
  MemoryRecentStore recent_;
  std::unique_ptr<ProjectSession> session_;
  std::vector<ProjectParts> heard_;
};

TEST_F(ProjectSessionTest, StartsAsANewUnchangedProjectOverTheTemplateLists) {
  ProjectSession& session = Start();
  // The 2 and 1 match the fixture's two article templates and one index template; the last value
  // is the one the New test expects to come back as 4 after a snippet length of 4 was chosen.
  EXPECT_EQ(session.settings(), NewProjectSettings("/app/", 2, 1, 0));
  EXPECT_EQ(session.path(), "New Project");
  EXPECT_TRUE(session.isNew());
  EXPECT_FALSE(session.changed());
  EXPECT_EQ(session.templateNames(TemplateKind::kArticle),
            (std::vector<std::string>{"a.html", "b.html"}));
  // With no choice made, the first name of the sorted list is the one chosen.
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kArticle), "a.html");
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kIndex), "index.html");
  // Neither constructing the session nor adding a listener sends a notification.
  EXPECT_TRUE(heard_.empty());

  // Without templates, nothing is chosen.
  MemoryFileSystem empty;
  empty.AddDir("/e");
  // Built without a recent store, so the recent list starts empty.
  const ProjectSession bare(Workspace(empty, "/e"));
  EXPECT_EQ(bare.chosenTemplate(TemplateKind::kArticle), -1);
  EXPECT_EQ(bare.chosenTemplateName(TemplateKind::kIndex), std::nullopt);
  EXPECT_TRUE(bare.recentProjects().empty());
}

// Every edit, from a new project: whether it marks the project changed,
// and whether listeners hear of that (the project file's part), so that a
// caption shows it at once.
TEST_F(ProjectSessionTest, WhatMarksTheProjectChanged) {
  // One row per edit, each applied to a fresh session. Among the cases: choosing the index
  // template that is already chosen still counts as a change; a row beyond the list chooses -1;
  // the output folder "/app/output" and the extension "html" are no change; a colour of 1 << 24 is
  // refused and leaves kWhite; snippet row 10 falls back to 0; feed and sitemap start on, so
  // toggling turns them off.
  const struct {
    const char* edit;
    std::function<void(ProjectSession&)> act;
    Part part;          // the part listeners hear of
    bool changed;       // the flag is set
    bool heard;         // listeners hear of it (and of the flag, when set loudly)
    std::function<bool(const ProjectSettings&)> holds;
  } cases[] = {
      {"choose a template", [](ProjectSession& s) { s.ChooseTemplate(TemplateKind::kArticle, 1); },
       Part::kArticleTemplate, true, true, [](const ProjectSettings& p) { return p.articleTemplate == 1; }},
      {"choose the chosen template", [](ProjectSession& s) { s.ChooseTemplate(TemplateKind::kIndex, 0); },
       Part::kIndexTemplate, true, true, [](const ProjectSettings& p) { return p.indexTemplate == 0; }},
      {"choose beyond the list", [](ProjectSession& s) { s.ChooseTemplate(TemplateKind::kIndex, 5); },
       Part::kIndexTemplate, true, true, [](const ProjectSettings& p) { return p.indexTemplate == -1; }},
      {"another input folder", [](ProjectSession& s) { s.SetFolder(ProjectFolder::kInput, "/in"); },
       Part::kInputFolder, true, true, [](const ProjectSettings& p) { return p.inputFolder == "/in"; }},
      {"the same output folder", [](ProjectSession& s) { s.SetFolder(ProjectFolder::kOutput, "/app/output"); },
       Part::kOutputFolder, false, false, [](const ProjectSettings&) { return true; }},
      {"alphabetize on", [](ProjectSession& s) { s.SetAlphabetize(true); },
       Part::kAlphabetize, true, true, [](const ProjectSettings& p) { return p.alphabetize == 1; }},
      {"alphabetize off, as it was", [](ProjectSession& s) { s.SetAlphabetize(false); },
       Part::kAlphabetize, false, false, [](const ProjectSettings& p) { return p.alphabetize == 0; }},
      {"alphabetize toggled", [](ProjectSession& s) { s.ToggleAlphabetize(); },
       Part::kAlphabetize, true, true, [](const ProjectSettings& p) { return p.alphabetize == 1; }},
      {"single spaced", [](ProjectSession& s) { s.ChooseSingleSpaced(); }, Part::kLineSpacing,
       true, true, [](const ProjectSettings& p) { return p.singleSpaced && !p.noSpaces; }},
      {"no spaces, as it was", [](ProjectSession& s) { s.ChooseNoSpaces(); }, Part::kLineSpacing,
       true, true, [](const ProjectSettings& p) { return !p.singleSpaced && p.noSpaces; }},
      {"another extension", [](ProjectSession& s) { s.SetFileExtension("php"); },
       Part::kFileExtension, true, true, [](const ProjectSettings& p) { return p.fileExtension == "php"; }},
      {"the same extension", [](ProjectSession& s) { s.SetFileExtension("html"); },
       Part::kFileExtension, false, false, [](const ProjectSettings&) { return true; }},
      {"another colour", [](ProjectSession& s) { EXPECT_TRUE(s.SetBackgroundColor(255)); },
       Part::kBackgroundColor, true, true, [](const ProjectSettings& p) { return p.backgroundColor == 255; }},
      {"a colour out of range", [](ProjectSession& s) { EXPECT_FALSE(s.SetBackgroundColor(1 << 24)); },
       Part::kBackgroundColor, false, false, [](const ProjectSettings& p) { return p.backgroundColor == kWhite; }},
      {"another home page", [](ProjectSession& s) { s.SetHomePage("http://x/"); }, Part::kHomePage,
       true, true, [](const ProjectSettings& p) { return p.homePageUrl == "http://x/"; }},
      {"naming row 2", [](ProjectSession& s) { s.PickOutputNaming(2); }, Part::kOutputNaming,
       true, true, [](const ProjectSettings& p) { return p.outputNaming == PickOutputNaming(2); }},
      {"the chosen naming row", [](ProjectSession& s) { s.PickOutputNaming(0); }, Part::kOutputNaming,
       true, true, [](const ProjectSettings& p) { return p.outputNaming == PickOutputNaming(0); }},
      {"the custom naming row", [](ProjectSession& s) { s.PickOutputNaming(kNamingCustomRow); },
       Part::kOutputNaming, true, false,
       [](const ProjectSettings& p) { return p.outputNaming == TypeOutputNaming(""); }},
      {"a typed prefix", [](ProjectSession& s) { s.TypeOutputNaming("Page"); }, Part::kOutputNaming,
       true, false, [](const ProjectSettings& p) { return p.outputNaming == TypeOutputNaming("Page"); }},
      {"a typed caption stays a prefix",
       [](ProjectSession& s) { s.TypeOutputNaming(std::string(kOutputNamingCaptions[0])); },
       Part::kOutputNaming, true, false,
       [](const ProjectSettings& p) { return p.outputNaming.position == kNamingCustomPrefix; }},
      {"a snippet length", [](ProjectSession& s) { s.ChooseSnippetLength(3); }, Part::kSnippetLength,
       true, true, [](const ProjectSettings& p) { return p.snippetLength == 3; }},
      {"a snippet row beyond the list", [](ProjectSession& s) { s.ChooseSnippetLength(10); },
       Part::kSnippetLength, true, true, [](const ProjectSettings& p) { return p.snippetLength == 0; }},
      {"newest first toggled", [](ProjectSession& s) { s.ToggleNewestFirst(); }, Part::kNewestFirst,
       true, true, [](const ProjectSettings& p) { return p.newestFirst && p.alphabetize == 0; }},
      {"feed and sitemap toggled off", [](ProjectSession& s) { s.ToggleFeedAndSitemap(); },
       Part::kFeedAndSitemap, true, true, [](const ProjectSettings& p) { return !p.feedAndSitemap; }},
      {"keep stale pages toggled", [](ProjectSession& s) { s.ToggleKeepStalePages(); },
       Part::kKeepStalePages, true, true, [](const ProjectSettings& p) { return p.keepStalePages; }},
      {"marked changed", [](ProjectSession& s) { s.MarkChanged(); }, Part::kProjectFile, true, true,
       [](const ProjectSettings&) { return true; }},
  };
  // SCOPED_TRACE puts the case's edit name on any failure inside this iteration.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    ProjectSession& session = Start();
    // Cleared because heard_ keeps what earlier iterations heard.
    heard_.clear();
    c.act(session);
    EXPECT_EQ(session.changed(), c.changed);
    EXPECT_TRUE(c.holds(session.settings()));
    // An edit that leaves the project unchanged must send no notification at all.
    if (!c.changed) {
      EXPECT_TRUE(heard_.empty());
      continue;
    }
    // Every edit that changes the project sends exactly one notification, carrying its own part.
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_TRUE(heard_[0].has(c.part));
    // The custom naming row and the typed naming cases set the changed flag without the project
    // file's part; every other changing edit carries it.
    EXPECT_EQ(heard_[0].has(Part::kProjectFile), c.heard) << "the flag heard of";
  }
}

// Alphabetize and Newest First exclude each other however they are
// reached, and a window showing one hears of the other.
TEST_F(ProjectSessionTest, AlphabetizeAndNewestFirstExcludeEachOther) {
  ProjectSession& session = Start();
  // Alphabetize starts on here, so the toggle below has something to turn off.
  session.SetAlphabetize(true);
  heard_.clear();
  // Turning newest first on clears alphabetize, and the single notification names kAlphabetize so
  // whatever shows that setting updates too.
  session.ToggleNewestFirst();
  EXPECT_TRUE(session.settings().newestFirst);
  EXPECT_EQ(session.settings().alphabetize, 0);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].has(Part::kAlphabetize));

  heard_.clear();
  // The reverse: setting alphabetize clears newestFirst and names kNewestFirst.
  session.SetAlphabetize(true);  // the check box
  EXPECT_EQ(session.settings().alphabetize, 1);
  EXPECT_FALSE(session.settings().newestFirst);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].has(Part::kNewestFirst));

  // Off again is the listing order: the other stays off.
  session.ToggleAlphabetize();
  // Turning alphabetize off by either call leaves newest first off rather than switching to it.
  EXPECT_EQ(session.settings().alphabetize, 0);
  EXPECT_FALSE(session.settings().newestFirst);
  session.SetAlphabetize(false);
  EXPECT_FALSE(session.settings().newestFirst);
}

// A new project has a feed and a sitemap and its file says so; a project
// file without the line opens without them, so its output stays as it was.
TEST_F(ProjectSessionTest, NewProjectsHaveAFeedOldFilesKeepTheirOutput) {
  // Ends after its True/False lines, with no FeedAndSitemap= line; its fifth line is the one that
  // opens as alphabetize 1.
  fs_.AddFile("/app/Projects/old.bkx",
              " 0 \r\n 0 \r\n/in\r\n/out\r\n 1 \r\nhtml\r\n 0 \r\nhttp://x.org/\r\n"
              "False\r\nTrue\r\n");
  // Same opening lines as old.bkx, so alphabetize is on, plus NewestFirst=True, so the file asks
  // for both orders.
  fs_.AddFile("/app/Projects/both.bkx",
              " 0 \r\n 0 \r\n/in\r\n/out\r\n 1 \r\nhtml\r\n 0 \r\nhttp://x.org/\r\n"
              "False\r\nTrue\r\nJoined (samplekeyword.html)\r\nNo Snippets\r\n\r\n\r\n"
              "NewestFirst=True\r\n");
  ProjectSession& session = Start();
  EXPECT_TRUE(session.settings().feedAndSitemap);

  // Open returns no error on success.
  ASSERT_EQ(session.Open("/app/Projects/old.bkx"), std::nullopt);
  EXPECT_FALSE(session.settings().feedAndSitemap);
  EXPECT_EQ(session.settings().alphabetize, 1);
  EXPECT_FALSE(session.settings().newestFirst);

  // New turns the feed and sitemap back on and leaves the project unchanged.
  session.New();
  EXPECT_TRUE(session.settings().feedAndSitemap);
  EXPECT_FALSE(session.changed());
  ASSERT_EQ(session.SaveNew("/app/Projects/new.bkx"), std::nullopt);
  // value_or("") makes a missing file fail the check instead of throwing.
  EXPECT_TRUE(fs_.Contents("/app/Projects/new.bkx").value_or("").ends_with(
      "\r\nFeedAndSitemap=True\r\n"));

  // Every option comes back as saved, off as well as on.
  session.ToggleFeedAndSitemap();
  // Together with the toggle above, these move three options away from their defaults, so the
  // round trip checks values other than the ones a new project has.
  session.ToggleNewestFirst();
  session.ToggleKeepStalePages();
  const ProjectSettings saved = session.settings();
  ASSERT_EQ(session.Save(), std::nullopt);
  // New in between means equal settings can only have come from the file.
  session.New();
  ASSERT_EQ(session.Open("/app/Projects/new.bkx"), std::nullopt);
  EXPECT_EQ(session.settings(), saved);

  // Both orders asked for: newest first, and the project is unchanged.
  ASSERT_EQ(session.Open("/app/Projects/both.bkx"), std::nullopt);
  EXPECT_TRUE(session.settings().newestFirst);
  EXPECT_EQ(session.settings().alphabetize, 0);
  EXPECT_FALSE(session.changed());
}

// Files added or removed by another program: the lists are read again and
// each keeps its choice by name; a chosen template that is gone leaves none.
TEST_F(ProjectSessionTest, RefreshingTheTemplateListsKeepsTheChoicesByNameAndIsNoChange) {
  ProjectSession& session = Start();
  session.ChooseTemplate(TemplateKind::kArticle, 1);  // b.html
  session.ChooseTemplate(TemplateKind::kIndex, 0);    // index.html
  ASSERT_EQ(session.SaveNew("/app/Projects/site.bkx"), std::nullopt);
  heard_.clear();

  // Nothing on disk differs, so the refresh sends nothing.
  session.RefreshTemplates();
  EXPECT_TRUE(heard_.empty()) << "nothing differs: nothing to show again";

  // 0.html sorts before a.html and b.html, moving b.html from position 1 to position 2.
  fs_.AddFile("/app/ArticleTemplates/0.html", "");
  ASSERT_TRUE(fs_.RemoveFile("/app/IndexTemplates/index.html", nullptr));
  fs_.AddFile("/app/IndexTemplates/other.html", "");
  session.RefreshTemplates();
  EXPECT_EQ(session.templateNames(TemplateKind::kArticle).size(), 3u);
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kArticle), "b.html");
  EXPECT_EQ(session.chosenTemplate(TemplateKind::kArticle), 2);
  // The chosen index template was removed; the newly added other.html is not chosen in its place.
  EXPECT_EQ(session.chosenTemplate(TemplateKind::kIndex), -1) << "its template is gone";
  EXPECT_FALSE(session.changed());
  // The refresh sends one notification naming the template lists but not the project file, and the
  // project stays unchanged.
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_TRUE(heard_[0].has(Part::kTemplateLists));
  EXPECT_FALSE(heard_[0].has(Part::kProjectFile));

  // "OTHER.html" finds other.html, so names are matched without regard to case; the choice then
  // marks the project changed.
  EXPECT_TRUE(session.ChooseTemplateNamed(TemplateKind::kIndex, "OTHER.html"));
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kIndex), "other.html");
  EXPECT_TRUE(session.changed()) << "a choice, as a click is";
  // An unknown name returns false and keeps the current choice.
  EXPECT_FALSE(session.ChooseTemplateNamed(TemplateKind::kIndex, "gone.html"));
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kIndex), "other.html");
}

TEST_F(ProjectSessionTest, NewKeepsTheSnippetLengthAndResetsTheRest) {
  ProjectSession& session = Start();
  // SaveAs returns an optional error, so false here means the save succeeded.
  ASSERT_FALSE(session.SaveAs("/app/Projects/old.bkx"));
  session.ChooseSnippetLength(4);
  session.SetHomePage("http://x/");
  session.ChooseTemplate(TemplateKind::kArticle, 1);
  // New keeps the snippet length of 4 while the home page and template choice return to their
  // defaults, and it notifies every part.
  session.New();
  EXPECT_EQ(session.settings(), NewProjectSettings("/app/", 2, 1, 4));
  EXPECT_EQ(session.path(), "New Project");
  EXPECT_FALSE(session.changed());
  EXPECT_EQ(heard_.back(), ProjectParts::All());
}

TEST_F(ProjectSessionTest, SavedProjectsOpenAgainWithEverySetting) {
  ProjectSession& session = Start();
  session.ChooseTemplate(TemplateKind::kArticle, 1);
  session.SetFolder(ProjectFolder::kOutput, "/out");
  session.ToggleAlphabetize();
  session.ChooseSingleSpaced();
  session.TypeOutputNaming("Page");
  session.ChooseSnippetLength(2);
  const ProjectSettings saved = session.settings();

  // SaveNew takes the new path and clears the changed flag.
  ASSERT_EQ(session.SaveNew("/app/Projects/site.bkx"), std::nullopt);
  EXPECT_EQ(session.path(), "/app/Projects/site.bkx");
  EXPECT_FALSE(session.changed());
  const std::string file = fs_.Contents("/app/Projects/site.bkx").value_or("");
  // The file stores the chosen templates by name, not by position, followed by the option line.
  EXPECT_TRUE(file.ends_with("\r\nb.html\r\nindex.html\r\nFeedAndSitemap=True\r\n"))
      << "the templates by name, then the options";

  session.New();
  // Opening notifies every part and leaves the project unchanged.
  ASSERT_EQ(session.Open("/app/Projects/site.bkx"), std::nullopt);
  EXPECT_EQ(session.settings(), saved);
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kArticle), "b.html");
  EXPECT_EQ(session.path(), "/app/Projects/site.bkx");
  EXPECT_FALSE(session.changed());
  EXPECT_EQ(heard_.back(), ProjectParts::All());

  // A template added since sorts before it: the file chose it by name, and
  // the list the session shows is the one the position was taken in.
  fs_.AddFile("/app/ArticleTemplates/0.html", "");
  // Reopening after 0.html was added finds b.html by name at its new position 2.
  ASSERT_EQ(session.Open("/app/Projects/site.bkx"), std::nullopt);
  EXPECT_EQ(session.chosenTemplate(TemplateKind::kArticle), 2);
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kArticle), "b.html");
}

TEST_F(ProjectSessionTest, ATemplateTheProjectNamesThatIsGoneIsChosenNoneAndNamed) {
  ProjectSession& session = Start();
  session.ChooseTemplate(TemplateKind::kArticle, 1);
  ASSERT_EQ(session.SaveNew("/app/Projects/site.bkx"), std::nullopt);
  ASSERT_TRUE(fs_.RemoveFile("/app/ArticleTemplates/b.html", nullptr));

  session.New();
  // Both fields start as "stale", so the checks below show that Open writes both of them.
  TemplateNames missing{"stale", "stale"};
  ASSERT_EQ(session.Open("/app/Projects/site.bkx", &missing), std::nullopt);
  // The missing article template is named, and an empty index name means that template was found.
  EXPECT_EQ(missing.article, "b.html");
  EXPECT_EQ(missing.index, "");
  // The choice goes by the saved name, so with b.html gone nothing is chosen rather than whatever
  // now sits at its old position.
  EXPECT_EQ(session.chosenTemplate(TemplateKind::kArticle), -1) << "not a.html, now at 1's place";
  EXPECT_EQ(session.chosenTemplateName(TemplateKind::kIndex), "index.html");
  EXPECT_FALSE(session.changed());
}

TEST_F(ProjectSessionTest, AFileThatCannotBeOpenedChangesNothing) {
  fs_.AddFile("/app/Projects/bad.bkx", " 0 \r\n 0 \r\n/in\r\n/out\r\n 7 \r\n");
  ProjectSession& session = Start();
  session.SetHomePage("http://kept/");
  const ProjectSettings before = session.settings();
  heard_.clear();

  const std::optional<ProjectFileError> bad = session.Open("/app/Projects/bad.bkx");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->line, 5);
  const std::optional<ProjectFileError> missing = session.Open("/app/Projects/none.bkx");
  ASSERT_TRUE(missing);
  // A file that does not exist reports kProjectFileUnreadable instead of a line.
  EXPECT_EQ(missing->line, kProjectFileUnreadable);

  // Both failed opens leave the settings, the new and changed state (set by the home page edit),
  // the recent list and the listeners untouched.
  EXPECT_EQ(session.settings(), before);
  EXPECT_TRUE(session.isNew());
  EXPECT_TRUE(session.changed());
  EXPECT_TRUE(session.recentProjects().empty());
  EXPECT_TRUE(heard_.empty());
}

TEST_F(ProjectSessionTest, WhereAFailedSaveLeavesThePath) {
  ProjectSession& session = Start();
  session.SetHomePage("http://x/");

  // A first save keeps the chosen path, so the next save goes there.
  ASSERT_TRUE(session.SaveNew("/app/missing/site.bkx"));
  EXPECT_EQ(session.path(), "/app/missing/site.bkx");
  EXPECT_TRUE(session.changed());
  fs_.AddDir("/app/missing");
  // Once the folder exists, a plain Save writes to that kept path.
  ASSERT_EQ(session.Save(), std::nullopt);
  EXPECT_TRUE(fs_.Contents("/app/missing/site.bkx"));

  // Save As takes the new path only once it is written.
  session.SetHomePage("http://y/");
  ASSERT_TRUE(session.SaveAs("/app/gone/other.bkx"));
  // A failed Save As keeps the previous path, unlike a failed first save.
  EXPECT_EQ(session.path(), "/app/missing/site.bkx");
  EXPECT_TRUE(session.changed());

  // A setting a file cannot store is refused before anything is written.
  session.SetHomePage("http://a\nb/");
  // A newline in the URL cannot be stored in a file line, so Unstorable reports it.
  ASSERT_TRUE(session.Unstorable());
  const std::optional<ProjectSaveError> refused = session.SaveAs("/app/Projects/lines.bkx");
  ASSERT_TRUE(refused);
  // The refusal names the setting, and no file is created.
  EXPECT_EQ(refused->setting, "home page URL");
  EXPECT_FALSE(fs_.Contents("/app/Projects/lines.bkx"));
}

TEST_F(ProjectSessionTest, RecentProjectsNewestFirstKeptAndForgotten) {
  // Seeded before Start, so the session loads it from the store.
  recent_.paths = {"/old/one.bkx"};
  ProjectSession& session = Start();
  EXPECT_EQ(session.recentProjects(), recent_.paths);

  // Saving a, then b, then a again moves a to the front without a duplicate, and keeps the older
  // entry last.
  for (const char* name : {"a", "b", "a"})
    ASSERT_EQ(session.SaveAs(std::string("/app/Projects/") + name + ".bkx"), std::nullopt);
  const std::vector<std::string> expected = {"/app/Projects/a.bkx", "/app/Projects/b.bkx",
                                             "/old/one.bkx"};
  EXPECT_EQ(session.recentProjects(), expected);
  // Each change to the list is written through to the store.
  EXPECT_EQ(recent_.paths, expected) << "kept for the next session";
  EXPECT_TRUE(heard_.back().has(Part::kRecentProjects));

  // One that is still there stays; one that is gone leaves the list.
  EXPECT_FALSE(session.ForgetIfGone("/app/Projects/b.bkx"));
  EXPECT_TRUE(session.ForgetIfGone("/old/one.bkx"));
  EXPECT_EQ(session.recentProjects(),
            (std::vector<std::string>{"/app/Projects/a.bkx", "/app/Projects/b.bkx"}));

  // Ten more saves exceed the limit: the list is cut to kRecentProjectCount with the newest first.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(session.SaveAs("/app/Projects/p" + std::to_string(i) + ".bkx"), std::nullopt);
  EXPECT_EQ(session.recentProjects().size(), kRecentProjectCount);
  EXPECT_EQ(session.recentProjects().front(), "/app/Projects/p9.bkx");
  // Clearing also stores the empty list.
  session.ClearRecentProjects();
  EXPECT_TRUE(recent_.paths.empty());
}

TEST_F(ProjectSessionTest, AListenerThatStopsHearsNoMore) {
  ProjectSession& session = Start();
  int heard = 0;
  // Set before the lambda runs; the lambda captures id by reference, so it reads the value Listen
  // returned.
  ProjectSession::ListenerId id = 0;
  id = session.Listen([&](ProjectParts) {
    ++heard;
    // The listener removes itself while a notification is being delivered.
    session.StopListening(id);
  });
  session.MarkChanged();
  session.MarkChanged();
  // The second MarkChanged no longer reaches the removed listener.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(heard_.size(), 2u) << "the others still hear";
}

}  // namespace
}  // namespace bm
