// Times the template editor's highlighting on a large template:
//
//   bench_highlight [MEGABYTES]     (default 1)
//
// Builds an article template of about MEGABYTES MB (lines of mark-up with
// attributes, comments, and placeholders of all three styles), then times,
// on the offscreen platform, in a plain text box, in a text box with the
// highlighter, and in the template editor's window (highlighter and status
// bar):
//   - loading the text into the box (highlighting every line once);
//   - highlighting the whole text again, as a change of colours does;
//   - typing one character in the middle of a line: the change alone
//     (highlighting and layout), and with the repaint that follows (the
//     median and the slowest of 200 keystrokes);
//   - completing "<!--" at the top of a template that closes no comment
//     and taking it back: every later line turns into a comment and back,
//     the most a single keystroke can cost.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "project/project_session.h"
#include "template_windows/template_editor.h"
#include "template_windows/template_highlighter.h"
#include "window_services/qt_window_system.h"

namespace {

// `closed_comments`: each block holds a comment; without them nothing
// stops a comment opened at the top before the end of the text.
QString MakeTemplate(double megabytes, bool closed_comments) {
  const QString lines[] = {
      "<div class=\"article\" style=\"background:#%BGCOLOR%\">",
      "  <h2 title='%ARTICLETITLE%'><a href=\"%URL%\">%ARTICLETITLE%</a></h2>",
      closed_comments ? "  <!-- keywords for the search page: %ARTICLEKEYWORD% -->"
                      : "  <meta name=\"keywords\" content=\"%ARTICLEKEYWORD%\">",
      "  <p>%ARTICLETEXT% and 50% more, caf%C3%A9 <b>bold</b> <i>it</i></p>",
      "  <p class=note>A mistyped %ARTICLETITEL% and an index %INDEXCONTENTS%.</p>",
      "  <a href=\"%INDEXFILENAME%\">Back to the index</a><br/>",
      "</div>",
  };
  const qsizetype target = qsizetype(megabytes * 1024 * 1024);
  QString text;
  text.reserve(target + 200);
  while (text.size() < target)
    for (const QString& line : lines) text += line + u'\n';
  return text;
}

double Ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct Figures {
  double load = 0, rehighlight = 0, change_median = 0, key_median = 0, key_slowest = 0,
         comment_open = 0, comment_close = 0;
};

enum class Setup { kPlainBox, kHighlightedBox, kEditorWindow };

// A text box as `setup` asks for, shown.
class Subject {
 public:
  explicit Subject(Setup setup) {
    if (setup == Setup::kEditorWindow) {
      editor_ = std::make_unique<bm::TemplateEditor>(bm::TemplateKind::kArticle, session_,
                                                     window_system_);
      editor_->resize(800, 600);
      editor_->show();
      box_ = editor_->findChild<QPlainTextEdit*>("rtbTemplate");
      highlighter_ = editor_->highlighter();
    } else {
      own_box_ = std::make_unique<QPlainTextEdit>();
      own_box_->resize(800, 600);
      own_box_->show();
      box_ = own_box_.get();
      if (setup == Setup::kHighlightedBox)
        highlighter_ = new bm::TemplateHighlighter(bm::TemplateKind::kArticle, box_->palette(),
                                                   box_->document());
    }
    QApplication::processEvents();
  }
  QPlainTextEdit& box() { return *box_; }
  bm::TemplateHighlighter* highlighter() { return highlighter_; }

 private:
  bm::QtWindowSystem window_system_;
  // No template is read or written: the session only has to be there.
  bm::ProjectSession session_{bm::Workspace(bm::RealFileSystem(), QDir::tempPath().toStdString())};
  std::unique_ptr<bm::TemplateEditor> editor_;
  std::unique_ptr<QPlainTextEdit> own_box_;
  QPlainTextEdit* box_ = nullptr;
  bm::TemplateHighlighter* highlighter_ = nullptr;  // owned by the document
};

Figures Measure(const QString& text, Setup setup) {
  Subject subject(setup);
  QPlainTextEdit& box = subject.box();
  Figures f;
  QElapsedTimer timer;
  timer.start();
  box.setPlainText(text);
  QApplication::processEvents();
  f.load = Ms(timer);

  if (bm::TemplateHighlighter* highlighter = subject.highlighter()) {
    timer.start();
    highlighter->SetPalette(box.palette());
    f.rehighlight = Ms(timer);
  }

  // Keystrokes in the middle of a line in the middle of the text.
  QTextCursor cursor(box.document()->findBlockByNumber(box.document()->blockCount() / 2));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 20);
  box.setTextCursor(cursor);
  box.ensureCursorVisible();
  QApplication::processEvents();
  std::vector<double> keys, changes;
  for (int i = 0; i < 200; ++i) {
    timer.start();
    box.insertPlainText(i % 2 ? "%" : "x");
    changes.push_back(Ms(timer));
    QApplication::processEvents();
    keys.push_back(Ms(timer));
  }
  std::sort(keys.begin(), keys.end());
  std::sort(changes.begin(), changes.end());
  f.change_median = changes[changes.size() / 2];
  f.key_median = keys[keys.size() / 2];
  f.key_slowest = keys.back();
  return f;
}

// The worst keystroke: a comment opened at the top that nothing closes
// reaches the end of the text, and taking it back goes all the way again.
void MeasureWorstCase(const QString& text, Setup setup, Figures* f) {
  Subject subject(setup);
  QPlainTextEdit& box = subject.box();
  box.setPlainText(text);
  box.setTextCursor(QTextCursor(box.document()));
  box.insertPlainText("<!-");
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  box.insertPlainText("-");
  QApplication::processEvents();
  f->comment_open = Ms(timer);
  timer.start();
  box.textCursor().deletePreviousChar();
  QApplication::processEvents();
  f->comment_close = Ms(timer);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
  const QString text = MakeTemplate(megabytes, true);
  std::printf("template: %.2f MB, %lld lines\n", double(text.size()) / (1024 * 1024),
              static_cast<long long>(text.count(u'\n')));

  const Setup setups[] = {Setup::kPlainBox, Setup::kHighlightedBox, Setup::kEditorWindow};
  const QString unclosed = MakeTemplate(megabytes, false);
  Figures f[3];
  for (int i = 0; i < 3; ++i) {
    f[i] = Measure(text, setups[i]);
    MeasureWorstCase(unclosed, setups[i], &f[i]);
  }
  std::printf("%-46s %9s %11s %8s\n", "milliseconds", "plain box", "highlighted", "editor");
  const auto row = [&f](const char* what, double Figures::*figure) {
    std::printf("%-46s %9.2f %11.2f %8.2f\n", what, f[0].*figure, f[1].*figure, f[2].*figure);
  };
  row("load the text", &Figures::load);
  std::printf("%-46s %9s %11.2f %8.2f\n", "highlight it all again (new colours)", "-",
              f[1].rehighlight, f[2].rehighlight);
  row("keystroke mid-line, the change alone, median", &Figures::change_median);
  row("keystroke mid-line with repaint, median", &Figures::key_median);
  row("keystroke mid-line with repaint, slowest", &Figures::key_slowest);
  row("keystroke opening a comment nothing closes", &Figures::comment_open);
  row("keystroke taking that comment back", &Figures::comment_close);
  return 0;
}
