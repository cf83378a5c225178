/*
 * Tests four things: the dialog's layout, the name it returns after each way of closing it, its
 * place over a parent, and that QtWindowSystem asks through the function it is built with.
 * AskTemplateName blocks inside exec(), so each answering test first queues a zero-delay timer.
 * That timer fires once the dialog's event loop runs, finds the dialog as the active modal widget,
 * and acts on it. Each answer has to end the dialog, or exec() would not return.
 */
#include "template_windows/new_template_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/type_text.h"
#include "window_services/qt_window_system.h"

namespace bm {
namespace {

// Runs `answer` on the dialog once AskTemplateName has opened it.
QString AskAndAnswer(QWidget* parent, std::function<void(NewTemplateDialog*)> answer) {
  bool answered = false;
  // The timer runs inside exec()'s event loop, before AskTemplateName returns, so the captured
  // locals are still alive when it fires.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<NewTemplateDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "the name dialog is not the active modal window";
      // Closing whatever modal window is up lets exec() return instead of hanging the test.
      if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
      return;
    }
    answer(dialog);
    answered = true;
  });
  const QString name = AskTemplateName(parent);
  EXPECT_TRUE(answered);
  return name;
}

TEST(NewTemplateDialogTest, Layout) {
  NewTemplateDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Create New Template");
  // 4365 / 15 = 291 and 1485 / 15 = 99.
  EXPECT_EQ(dialog.size(), QSize(291, 99));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // fixed border
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);

  // Each expected rectangle is the constructor's twips divided by 15. For example, the text box's
  // 120, 480, 4095, 285 become 8, 32, 273, 19.
  const struct {
    const char* name;
    QRect geometry;
    const char* text;
  } controls[] = {
      {"Label1", {8, 16, 273, 17}, "Enter a file name for the new template..."},
      {"txtTemplate", {8, 32, 273, 19}, ""},
      {"cmdContinue", {112, 64, 81, 25}, "&Create"},
      {"cmdCancel", {200, 64, 81, 25}, "Cancel"},
  };
  for (const auto& c : controls) {
    QWidget* control = dialog.findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    // Each control's text is read through the one Qt type it matches; a widget of any other type
    // reads as empty.
    QString text;
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) text = button->text();
    EXPECT_EQ(text, c.text) << c.name;
  }
  EXPECT_TRUE(dialog.findChild<QPushButton*>("cmdContinue")->isDefault());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("cmdCancel")->isDefault());
}

TEST(NewTemplateDialogTest, AnswersAsTypedOrEmpty) {
  enum class Action { kCreate, kEnter, kAccessKey, kCancel, kEscape, kTitleBarClose };
  const QString long_name(40000, QChar('n'));
  const struct {
    QString typed;
    Action action;
    QString expected;
  } cases[] = {
      {"news", Action::kCreate, "news"},
      {"  spaced name  ", Action::kCreate, "  spaced name  "},  // nothing trimmed
      {"a.b.c", Action::kEnter, "a.b.c"},
      {QString::fromUtf8("caf\xC3\xA9.htm"), Action::kAccessKey, QString::fromUtf8("caf\xC3\xA9.htm")},
      {"", Action::kCreate, ""},
      {long_name, Action::kCreate, long_name},  // no length limit
      {"news", Action::kCancel, ""},
      {"news", Action::kEscape, ""},
      {"news", Action::kTitleBarClose, ""},
  };
  QWidget main;
  main.resize(600, 400);
  main.show();
  for (const auto& c : cases) {
    const QString name = AskAndAnswer(&main, [&](NewTemplateDialog* dialog) {
      auto* text = dialog->findChild<QLineEdit*>("txtTemplate");
      // A fresh dialog each time: the box is empty and has the focus.
      EXPECT_EQ(text->text(), "");
      // Key events reach the text box only once the dialog is the active window, so typing waits
      // for that.
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
      EXPECT_EQ(QApplication::focusWidget(), text);
      // Texts over 100 characters are set directly, since typing the 40000-character case key by
      // key would be very slow. Shorter texts go through real key presses.
      if (c.typed.size() > 100)
        text->setText(c.typed);
      else
        testing::TypeText(text, c.typed);
      switch (c.action) {
        case Action::kCreate:
          QTest::mouseClick(dialog->findChild<QPushButton*>("cmdContinue"), Qt::LeftButton);
          break;
        case Action::kEnter:
          QTest::keyClick(text, Qt::Key_Return);
          break;
        case Action::kAccessKey:
          // The access key presses the button for a moment, then releases it.
          QTest::keyClick(text, Qt::Key_C, Qt::AltModifier);
          // The dialog therefore closes only after that delay. Waiting here keeps the visibility
          // check below from failing too early.
          EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }));
          break;
        case Action::kCancel:
          QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
          break;
        case Action::kEscape:
          QTest::keyClick(text, Qt::Key_Escape);
          break;
        case Action::kTitleBarClose:
          dialog->close();
          break;
      }
      // Rejecting a dialog left open lets exec() return, so the remaining cases still run.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
      }
    });
    // Only the first 20 characters go into the failure message, which keeps the 40000-character
    // case readable.
    EXPECT_EQ(name, c.expected) << "typed \"" << c.typed.left(20).toStdString() << "\" action "
                                << int(c.action);
  }
}

TEST(NewTemplateDialogTest, OpensCentredOverItsParent) {
  QWidget main;
  main.setGeometry(100, 80, 640, 480);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  AskAndAnswer(&main, [&](NewTemplateDialog* dialog) {
    EXPECT_EQ(dialog->parentWidget(), &main);
    const QPoint offset = dialog->frameGeometry().center() - main.frameGeometry().center();
    // The offset may total 2 pixels across x and y, which allows for rounding when the sizes are
    // odd.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    dialog->reject();
  });
}

// The program hands this dialog to the Qt window system, which asks through it.
TEST(NewTemplateDialogTest, TheQtWindowSystemAsksThroughTheDialogItIsGiven) {
  // Given AskTemplateName, the window system opens this dialog when asked; the timer types "news"
  // and clicks Create.
  QtWindowSystem window_system(AskTemplateName);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<NewTemplateDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("txtTemplate"), "news");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdContinue"), Qt::LeftButton);
  });
  EXPECT_EQ(window_system.AskTemplateName(nullptr), "news");
  // A QtWindowSystem built without a function must return an empty name without blocking, since no
  // timer is queued to answer a dialog.
  EXPECT_EQ(QtWindowSystem().AskTemplateName(nullptr), "");
}

}  // namespace
}  // namespace bm
