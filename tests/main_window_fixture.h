// A main window test: a temporary application folder with its working
// folders (or, after UseMemory(), one in memory), a scripted window system,
// a keyring in memory, and the window once Open() builds it over a new
// session.
// Every queued answer must have been asked for by the end of a test.
#ifndef BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_
#define BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "library/template_kind.h"
#include "project/project_session.h"
#include "template_windows/template_editor.h"
#include "template_windows/template_kind_widgets.h"
#include "tests/memory_keyring.h"
#include "tests/scripted_window_system.h"
#include "tests/temp_dir.h"
#include "tests/wait_until.h"
#include "ui/main_window.h"
#include "ui/recent_projects_settings.h"
#include "window_services/controls.h"
#include "workspace/file_helpers.h"
#include "workspace/memory_file_system.h"
#include "workspace/startup.h"
#include "workspace/workspace.h"

namespace bm::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  /// The caption of a new project, and of one SaveUnchanged() has saved.
  static inline const QString kNewProjectCaption = "Brindlemark v 1.2  --  New Project";
  static inline const QString kSavedCaption = "Brindlemark v 1.2  --  t.bkx";
  static constexpr TemplateKind kKinds[] = {TemplateKind::kArticle, TemplateKind::kIndex};
  using FileDialogKind = ScriptedWindowSystem::FileDialogKind;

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
    // Editors left open close, their changes dropped.
    for (TemplateEditor* editor : Editors()) {
      if (editor->hasUnsavedChanges()) ws_.AnswerMessage(MessageButton::kNo);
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

  // Builds and shows the window over a new session of what the folders
  // hold now.
  MainWindow& Open() {
    NewSession();
    return ShowWindow();
  }
  // A new session of what the folders hold now, without a window. Sessions
  // live as long as the test: editors may outlive windows.
  ProjectSession& NewSession() {
    window_.reset();
    sessions_.push_back(std::make_unique<ProjectSession>(workspace_, &recent_));
    return Session();
  }
  // Builds and shows a window over the last session made.
  MainWindow& ShowWindow() {
    window_ = std::make_unique<MainWindow>(Session(), ws_, *keyring_);
    window_->show();
    return *window_;
  }
  // The last session made.
  ProjectSession& Session() const { return *sessions_.back(); }
  const ProjectSettings& Shown() const { return Session().settings(); }

  // Saves the project as "t.bkx" in the projects folder: the caption then
  // names it and shows no change.
  // A new project's settings over the working folders, which are spelt
  // "Input" and "Output" on disk.
  ProjectSettings NewProject(int article_templates, int index_templates, int snippet_length) const {
    ProjectSettings settings =
        NewProjectSettings(workspace_.app_folder(), article_templates, index_templates,
                           static_cast<std::int16_t>(snippet_length));
    settings.inputFolder = workspace_.app_folder() + "Input";
    settings.outputFolder = workspace_.app_folder() + "Output";
    return settings;
  }

  void SaveUnchanged() {
    ASSERT_EQ(Session().SaveAs(workspace_.Folder("Projects/t.bkx")), std::nullopt);
  }

  template <class T>
  T* Find(const char* name) const {
    T* widget = window_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  ListBox* List(TemplateKind kind) const { return Find<ListBox>(Info(kind).list.data()); }
  QPushButton* Button(std::string_view name) const {
    return Find<QPushButton>(std::string(name).c_str());
  }
  QAction* Action(const char* name) const { return Find<QAction>(name); }

  static QStringList Rows(const ListBox* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }

  void ClickRow(ListBox* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  void DoubleClickRow(ListBox* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  // True once `condition()` holds, the windows' events handled meanwhile;
  // false when it still does not after ten seconds.
  template <class Condition>
  static bool WaitHandlingEvents(Condition condition) {
    return WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          return condition();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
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

  // The one editor that is open, or null with a failure.
  static TemplateEditor* OnlyEditor() {
    const std::vector<TemplateEditor*> editors = Editors();
    EXPECT_EQ(editors.size(), 1u);
    return editors.size() == 1 ? editors.front() : nullptr;
  }

  // Whether an editor offers an Insert submenu.
  static bool Offers(const TemplateEditor* editor, const char* submenu) {
    const QMenu* menu = editor->findChild<QMenu*>(submenu);
    EXPECT_NE(menu, nullptr) << submenu;
    return menu && menu->menuAction()->isVisible() && menu->menuAction()->isEnabled();
  }

  TempDir dir_;
  MemoryFileSystem memory_;
  Workspace workspace_{RealFileSystem(), dir_.path()};
  ScriptedWindowSystem ws_;
  MemoryKeyring memory_keyring_;
  /// The keyring the window is handed; a test may point it elsewhere
  /// before Open().
  Keyring* keyring_ = &memory_keyring_;
  RecentProjectsSettings recent_;
  std::vector<std::unique_ptr<ProjectSession>> sessions_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_MAIN_WINDOW_FIXTURE_H_
