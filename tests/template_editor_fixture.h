// A template editor test: templates in a temporary folder (or, after
// UseMemory(), in memory, where a write can be made to fail), a scripted
// window system, a project session, and editors opened as the template
// lists open them.
// Every queued answer must have been asked for by the end of a test.
#ifndef BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_
#define BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/project_session.h"
#include "template_windows/template_editor.h"
#include "tests/scripted_window_system.h"
#include "tests/temp_dir.h"
#include "window_services/text_codec.h"
#include "workspace/memory_file_system.h"
#include "workspace/workspace.h"

namespace bm::testing {

class TemplateEditorFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    // Deleted, not closed: nothing is asked.
    for (const QPointer<TemplateEditor>& editor : editors_) delete editor.data();
    EXPECT_TRUE(window_system_.AllAnswered());
  }

  // The session the editors share, made on first use over the workspace;
  // each refill of its template lists counts in refills_.
  ProjectSession& Session() {
    if (!session_) {
      session_ = std::make_unique<ProjectSession>(workspace_);
      session_->Listen([this](ProjectParts parts) {
        if (parts.has(ProjectPart::kTemplateLists)) ++refills_;
      });
    }
    return *session_;
  }

  // Opens an editor as the template list does: the file's text when it
  // exists, the caption with the name, the other kind's submenu hidden, no
  // unsaved changes; then shows it, active.
  TemplateEditor* Open(TemplateKind kind, const std::string& name,
                          std::optional<std::string> contents) {
    const std::string path = workspace_.Folder(name);
    if (contents) {
      if (&workspace_.fs() == &memory_)
        memory_.AddFile(path, *contents);
      else
        dir_.Write(name, *contents);
    }
    auto* editor = new TemplateEditor(kind, Session(), window_system_);
    editors_.emplace_back(editor);
    editor->SetFile(path);
    if (contents) {
      std::string error;
      EXPECT_TRUE(editor->LoadFile(&error)) << error;
    }
    editor->SetCaptionName(FromLocalPath(name));
    editor->HideOtherKindSubmenu();
    editor->show();
    Activate(editor);
    return editor;
  }

  static void Activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }

  static QString CaptionOf(TemplateKind kind) {
    return kind == TemplateKind::kArticle ? "Template Editor - Article Template - "
                                          : "Template Editor - Index Template - ";
  }

  // Every byte value once, in order.
  static std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
  }

  // True once the window has closed and been deleted.
  static bool Gone(const QPointer<TemplateEditor>& editor) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.isNull();
  }

  static QPlainTextEdit* Box(TemplateEditor* editor) {
    return editor->findChild<QPlainTextEdit*>("rtbTemplate");
  }

  // Moves the templates into memory ("/t") before any editor (or the
  // session) is made.
  void UseMemory() {
    memory_.AddDir("/t");
    workspace_ = Workspace(memory_, "/t");
  }

  TempDir dir_;
  MemoryFileSystem memory_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ScriptedWindowSystem window_system_;
  std::unique_ptr<ProjectSession> session_;
  int refills_ = 0;
  std::vector<QPointer<TemplateEditor>> editors_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_
