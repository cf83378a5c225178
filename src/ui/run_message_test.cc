#include "ui/run_message.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

// The title and icon of each way a run ends; the text is the run's own
// message (report/run_report.h).
TEST(RunMessageTest, TitleAndIconByHowTheRunEnded) {
  const struct {
    RunStatus status;
    const char* title;
    MessageIcon icon;
  } cases[] = {
      {RunStatus::kCompleted, "Complete!", MessageIcon::kExclamation},
      {RunStatus::kNoArticleTemplate, "Data Required!", MessageIcon::kCritical},
      {RunStatus::kNoIndexTemplate, "Data Required!", MessageIcon::kCritical},
      {RunStatus::kInputFolderMissing, "Invalid Folder!", MessageIcon::kCritical},
      {RunStatus::kOutputFolderMissing, "Invalid Folder!", MessageIcon::kCritical},
      {RunStatus::kInputFolderUnreadable, "Invalid Folder!", MessageIcon::kCritical},
      {RunStatus::kBadExtension, "Invalid Extension!", MessageIcon::kCritical},
      {RunStatus::kNoArticles, "No Data!", MessageIcon::kCritical},
      {RunStatus::kArticleTemplateUnreadable, "Invalid Template!", MessageIcon::kCritical},
      {RunStatus::kIndexTemplateUnreadable, "Invalid Template!", MessageIcon::kCritical},
      {RunStatus::kPageWriteFailed, "Write Failed!", MessageIcon::kCritical},
      {RunStatus::kIndexWriteFailed, "Write Failed!", MessageIcon::kCritical},
      {RunStatus::kCancelled, "Cancelled!", MessageIcon::kExclamation},
  };
  for (const auto& c : cases) {
    RunOutcome outcome;
    outcome.status = c.status;
    const MessageRequest request = RunMessage(outcome);
    EXPECT_EQ(request.title, c.title) << c.title;
    EXPECT_EQ(request.icon, c.icon) << c.title;
    EXPECT_EQ(request.buttons, MessageButtons::kOk);
    EXPECT_FALSE(request.text.isEmpty());
  }
}

TEST(RunMessageTest, EachNoteIsALineOfTheDetails) {
  RunOutcome outcome;
  outcome.pagesWritten = 2;
  outcome.notes = {{NoteKind::kOneLine, "/in/caf\xC3\xA9.txt"},
                   {NoteKind::kPageRenamed, "/in/3.txt", "same-2.html", "same.html"}};
  const MessageRequest request = RunMessage(outcome);
  EXPECT_EQ(request.text, "2 article pages and 1 index page created!");
  EXPECT_EQ(request.details,
            QString::fromUtf8("0 article pages written, 0 already up to date.\n"
                              "/in/caf\xC3\xA9.txt: holds one line only, so it is no article\n"
                              "/in/3.txt: gives the page name \"same.html\", which another page "
                              "of the site has, so its page is named \"same-2.html\"\n"));
}

}  // namespace
}  // namespace bm
