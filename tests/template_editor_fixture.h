// A template editor test: templates in a temporary folder (or, after
// UseMemory(), in memory, where a write can be made to fail), a scripted
// window system, and editors opened as the template lists open them.
// Every queued answer must have been asked for by the end of a test.
#ifndef BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_
#define BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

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
    for (const QPointer<TemplateEditor>& editor : editors_) {
      if (!editor) continue;
      editor->bDirty = false;
      delete editor.data();
    }
    EXPECT_TRUE(window_system_.AllAnswered());
  }

  // Opens an editor as the template list does: the file's text when it
  // exists, the caption with the name, the other kind's submenu hidden, no
  // unsaved changes; then shows it, active. Each refill of the template
  // lists it asks for counts in refills_.
  TemplateEditor* Open(TemplateKind kind, const std::string& name,
                          std::optional<std::string> contents) {
    const std::string path = workspace_.Folder(name);
    if (contents) {
      if (&workspace_.fs() == &memory_)
        memory_.AddFile(path, *contents);
      else
        dir_.Write(name, *contents);
    }
    auto* editor = new TemplateEditor(kind, workspace_, window_system_, [this] { ++refills_; });
    editors_.emplace_back(editor);
    editor->fileName = path;
    if (contents) {
      std::string error;
      EXPECT_TRUE(editor->LoadFile(editor->fileName, &error)) << error;
    }
    editor->SetCaptionName(FromLocalPath(name));
    editor->HideOtherKindSubmenu();
    editor->bDirty = false;
    editor->show();
    Activate(editor);
    return editor;
  }

  static void Activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }

  static QPlainTextEdit* Box(TemplateEditor* editor) {
    return editor->findChild<QPlainTextEdit*>("rtbTemplate");
  }

  // Moves the templates into memory ("/t") before any editor is opened.
  void UseMemory() {
    memory_.AddDir("/t");
    workspace_ = Workspace(memory_, "/t");
  }

  TempDir dir_;
  MemoryFileSystem memory_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ScriptedWindowSystem window_system_;
  int refills_ = 0;
  std::vector<QPointer<TemplateEditor>> editors_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_TEMPLATE_EDITOR_FIXTURE_H_
