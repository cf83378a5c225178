#include "ui/run_message.h"

#include "report/run_report.h"
#include "window_services/text_codec.h"

namespace bm {
namespace {

struct Heading {
  const char* title;
  MessageIcon icon;
};

Heading HeadingOf(RunStatus status) {
  switch (status) {
    case RunStatus::kCompleted:
      return {"Complete!", MessageIcon::kExclamation};
    case RunStatus::kNoArticleTemplate:
    case RunStatus::kNoIndexTemplate:
      return {"Data Required!", MessageIcon::kCritical};
    case RunStatus::kInputFolderMissing:
    case RunStatus::kOutputFolderMissing:
    case RunStatus::kInputFolderUnreadable:
      return {"Invalid Folder!", MessageIcon::kCritical};
    case RunStatus::kBadExtension:
      return {"Invalid Extension!", MessageIcon::kCritical};
    case RunStatus::kNoArticles:
      return {"No Data!", MessageIcon::kCritical};
    case RunStatus::kArticleTemplateUnreadable:
    case RunStatus::kIndexTemplateUnreadable:
      return {"Invalid Template!", MessageIcon::kCritical};
    case RunStatus::kPageWriteFailed:
    case RunStatus::kIndexWriteFailed:
      return {"Write Failed!", MessageIcon::kCritical};
    case RunStatus::kCancelled:
      return {"Cancelled!", MessageIcon::kExclamation};
    case RunStatus::kIndexWouldReplaceArticle:
      return {"Invalid Folder!", MessageIcon::kCritical};
  }
  return {"Error!", MessageIcon::kCritical};
}

}  // namespace

MessageRequest RunMessage(const RunOutcome& outcome) {
  const Heading heading = HeadingOf(outcome.status);
  MessageRequest request;
  request.text = FromText(OutcomeText(outcome));
  request.title = heading.title;
  request.icon = heading.icon;
  if (outcome.completed()) request.details = FromText(CountsText(outcome)) + "\n";
  for (const RunNote& note : outcome.notes)
    request.details += FromLocalPath(note.path) + ": " + FromText(NoteText(note)) + "\n";
  return request;
}

}  // namespace bm
