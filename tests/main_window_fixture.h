// A main window test: a temporary application folder with its working
// folders (or, after UseMemory(), one in memory), a scripted window system,
// and the window once Open() builds it.
// Every queued answer must have been asked for by the end of a test.
#ifndef BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_
#define BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <memory>
#include <string>
#include <vector>

#include "template_windows/template_editor.h"
#include "library/template_kind.h"
#include "tests/scripted_window_system.h"
#include "tests/temp_dir.h"
#include "ui/main_window.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"
#include "workspace/startup.h"
#include "workspace/workspace.h"

namespace bm::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateWorkingFolders(workspace_);
    QSettings("Brindlemark", "Brindlemark").clear();  // no recent projects
  }

  // Moves the application folder into memory ("/app"), where any operation
  // can be made to fail. Call before writing templates and Open().
  void UseMemory() {
    memory_.AddDir("/app");
    workspace_ = Workspace(memory_, "/app");
    CreateWorkingFolders(workspace_);
  }
  bool InMemory() const { return &workspace_.fs() == &memory_; }

  // The bytes of `relative` in the application folder, or "<missing>".
  std::string ReadBack(const std::string& relative) const {
    if (!InMemory()) return dir_.Read(relative);
    return memory_.Contents(workspace_.Folder(relative)).value_or("<missing>");
  }

  void TearDown() override {
    // Editors left open close without their question.
    for (TemplateEditor* editor : Editors()) {
      editor->bDirty = false;
      editor->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_.reset();
    EXPECT_TRUE(ws_.AllAnswered()) << "an answer the window never asked for";
  }

  // Writes a template of `kind` with `text`.
  void WriteTemplate(TemplateKind kind, const std::string& name, const std::string& text = "t") {
    if (InMemory())
      memory_.AddFile(TemplateFolder(kind) + name, text);
    else
      dir_.Write(TemplateSubfolder(kind) + name, text);
  }
  // The full path of the kind's template folder, ending in "/".
  std::string TemplateFolder(TemplateKind kind) const {
    return workspace_.Folder(TemplateSubfolder(kind));
  }
  static std::string TemplateSubfolder(TemplateKind kind) {
    return kind == TemplateKind::kArticle ? "ArticleTemplates/" : "IndexTemplates/";
  }

  // Builds and shows the window over what the folders hold now.
  MainWindow& Open() {
    window_ = std::make_unique<MainWindow>(workspace_, ws_);
    window_->show();
    return *window_;
  }

  template <class T>
  T* Find(const char* name) const {
    T* widget = window_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // The editor windows that are open.
  static std::vector<TemplateEditor*> Editors() {
    std::vector<TemplateEditor*> editors;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* editor = qobject_cast<TemplateEditor*>(widget);
      if (editor && editor->isVisible()) editors.push_back(editor);
    }
    return editors;
  }

  TempDir dir_;
  MemoryFileSystem memory_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ScriptedWindowSystem ws_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_
