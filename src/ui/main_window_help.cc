// The main window's Help menu: the user guide, which is the README's, as a
// local page in the browser, and the About box.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

#include "ui/main_window.h"
#include "workspace/version.h"

namespace bm {

// Takes the README from its "\n## User guide" heading up to the next "\n## " heading; when that
// heading is absent, the whole README is used.
QString UserGuideHtml(const QString& readme) {
  // The README's "User guide" section, up to the next section.
  const qsizetype start = readme.indexOf("\n## User guide");
  // mid(start + 1) drops the leading newline, so the guide starts at its own "## User guide" line.
  QString guide = start < 0 ? readme : readme.mid(start + 1);
  // The search starts at 1 so the guide's own heading is not taken as its end; "\n### " does not
  // match "\n## ", so subsections stay in.
  if (const qsizetype end = guide.indexOf("\n## ", 1); end >= 0) guide.truncate(end);
  // The first line, the section heading, becomes a level-one title: "## User guide\nArticles..."
  // turns into "# Brindlemark User Guide\nArticles...".
  guide.replace(0, guide.indexOf('\n'), "# Brindlemark User Guide");
  QTextDocument document;
  document.setMarkdown(guide);
  // This becomes the page's <title> element.
  document.setMetaInformation(QTextDocument::DocumentTitle, "Brindlemark User Guide");
  return document.toHtml();
}

std::optional<QString> WriteUserGuide(QString* error) {
  // The README is read from the program's Qt resources, not from disk.
  QFile readme(":/brindlemark/README.md");
  if (!readme.open(QIODevice::ReadOnly)) {
    *error = "The user guide is missing from this copy of the program.";
    return std::nullopt;
  }
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  const QString path = folder + "/user-guide.html";
  // QSaveFile writes to a temporary file and replaces the page only on commit(), so a failed write
  // leaves any earlier page as it was.
  QSaveFile page(path);
  // The steps short-circuit in order, so the cache folder exists before the page is opened, and
  // the error names the path whichever step failed.
  if (!QDir().mkpath(folder) || !page.open(QIODevice::WriteOnly) ||
      page.write(UserGuideHtml(QString::fromUtf8(readme.readAll())).toUtf8()) < 0 ||
      !page.commit()) {
    *error = QString("The user guide could not be written to \"%1\": %2")
                 .arg(path, page.errorString());
    return std::nullopt;
  }
  return path;
}

void MainWindow::ShowUserGuide() {
  QString error;
  const std::optional<QString> page = WriteUserGuide(&error);
  // error is filled by whichever step failed, so one message covers both a page that could not be
  // written and a browser that could not open it.
  if (page && window_system_.OpenPage(*page, &error)) return;
  Tell(error, "Cannot Show the User Guide", MessageIcon::kExclamation);
}

void MainWindow::ShowAbout() {
  MessageRequest about;
  about.title = "About Brindlemark";
  about.text = QString("Brindlemark %1\n\n"
                       "Turns a folder of plain-text articles into a small static web site: "
                       "one page per article and an index page, through templates of your "
                       "own.\n\n"
                       "Copyright 2026 The Brindlemark developers.")
                   .arg(QString::fromLatin1(kVersionText.data(),
                                            static_cast<qsizetype>(kVersionText.size())));
  about.icon = MessageIcon::kInformation;
  about.buttons = MessageButtons::kOk;
  about.defaultButton = MessageButton::kOk;
  window_system_.ShowMessage(this, about);
}

}  // namespace bm
