// A main window test on saving and opening projects: three article and two
// index templates, the window open over a new project, and the steps the
// user takes with project files.
#ifndef BRINDLEMARK_TESTS_PROJECT_WINDOW_FIXTURE_H_
#define BRINDLEMARK_TESTS_PROJECT_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <initializer_list>
#include <string>

#include "tests/main_window_fixture.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"

namespace bm::testing {

class ProjectFileWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (const char* name : {"a.html", "b.html", "c.html"})
      WriteTemplate(TemplateKind::kArticle, name);
    for (const char* name : {"x.html", "y.html"}) WriteTemplate(TemplateKind::kIndex, name);
    Open();
  }

  QString Project(const char* name) const {
    return QString::fromStdString(workspace_.Folder("Projects/")) + name;
  }
  void TriggerMenu(const char* name) { Find<QAction>(name)->trigger(); }
  void Type(const char* control, const char* text) {
    QWidget* widget = Find<QWidget>(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    QTest::keyClicks(widget, text);
  }

  // The recent projects as the menu shows them, newest first.
  QStringList Recent() const {
    QStringList recent;
    for (const std::string& path : Session().recentProjects()) recent << FromLocalPath(path);
    return recent;
  }
  // An ordinary project with every setting changed.
  void ChangeEverySetting() {
    Find<ListBox>("lstArticles")->setSelectedPosition(2);
    Find<ListBox>("lstIndex")->setSelectedPosition(1);
    ws_.AnswerFolder(QString::fromStdString(dir_ / "Input"));
    QTest::mouseClick(Find<QWidget>("cmdBroweInput"), Qt::LeftButton);
    TriggerMenu("mnuAlphabetize");
    Find<ComboBox>("cmbExtension")->setText("php");
    Find<ColorButton>("cbColor")->setColor(255);
    Find<TextBox>("txtHomePage")->setText("http://example.org/");
    TriggerMenu("mnuSingleSpaced");
    Find<ComboBox>("cmbOutputName")->setText("Page");
    Find<ComboBox>("cmbSnippet")->setSelectedRow(3);
  }

  // A project file of the given lines, each ended by CR LF.
  static std::string Lines(std::initializer_list<const char*> lines) {
    std::string file;
    for (const char* line : lines) file += std::string(line) + "\r\n";
    return file;
  }
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_PROJECT_WINDOW_FIXTURE_H_
