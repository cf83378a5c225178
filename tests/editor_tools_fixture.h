// A test of the template editor's tools: the fixture of every editor test,
// with the find bar's parts, the selection, and another window to leave to.
#ifndef BRINDLEMARK_TESTS_EDITOR_TOOLS_FIXTURE_H_
#define BRINDLEMARK_TESTS_EDITOR_TOOLS_FIXTURE_H_

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

#include "template_windows/template_editor.h"
#include "template_windows/template_find_bar.h"
#include "tests/template_editor_fixture.h"

namespace bm::testing {

class EditorToolsFixture : public TemplateEditorFixture {
 protected:
  // Another program's window takes the activation.
  void Leave() {
    other_.show();
    Activate(&other_);
  }

  template <typename T>
  static T* Child(TemplateEditor* editor, const char* name) {
    T* child = editor->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  static TemplateFindBar* Bar(TemplateEditor* e) { return Child<TemplateFindBar>(e, "fraFind"); }
  static QLineEdit* FindField(TemplateEditor* e) { return Child<QLineEdit>(e, "txtFind"); }
  static QLineEdit* ReplaceField(TemplateEditor* e) { return Child<QLineEdit>(e, "txtReplace"); }
  static QString FindResult(TemplateEditor* e) { return Child<QLabel>(e, "lblFindResult")->text(); }
  static QToolButton* Problems(TemplateEditor* e) { return Child<QToolButton>(e, "cmdProblems"); }

  static QString Selected(TemplateEditor* editor) { return Box(editor)->textCursor().selectedText(); }
  static int SelectionStart(TemplateEditor* editor) {
    return Box(editor)->textCursor().selectionStart();
  }
  static void PutCaret(TemplateEditor* editor, int position) {
    QTextCursor cursor = Box(editor)->textCursor();
    cursor.setPosition(position);
    Box(editor)->setTextCursor(cursor);
  }

  // Lets the layouts place what was shown or hidden, as the event loop
  // does before the window is painted.
  static void LayOut() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

  QWidget other_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_EDITOR_TOOLS_FIXTURE_H_
