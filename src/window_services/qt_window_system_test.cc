/*
 * Drives QtWindowSystem's dialogs under a running QApplication by queuing, just before each
 * blocking call, a zero-delay timer that finds the modal window, checks how it was set up and
 * answers it. The timer fires inside the dialog's own event loop, so each call returns only after
 * the queued answer has closed its window, and the test then checks what the call returned. The
 * desktop launcher tests route the "file" URL scheme to a recorder, so nothing is really opened,
 * and remove that handler at the end.
 */
#include "window_services/qt_window_system.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <vector>

#include "tests/temp_dir.h"

namespace bm {
namespace {

// Queues `answer` for the modal window that the next call opens.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> answer) {
  // A zero timeout runs once control reaches an event loop, which here is the loop of the modal
  // window the next call opens; it has to be queued before that call because the call blocks.
  // `answer` is copied into the lambda so it outlives this function.
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<Dialog*>(modal);
    // When the expected kind of window is not up, any other modal one is closed so the blocking
    // call can return instead of hanging the test.
    if (!dialog) {
      ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className();
      if (modal) modal->close();
      return;
    }
    // Every dialog under test must block the whole application, not just its parent.
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    answer(dialog);
  });
}

// ---------------------------------------------------------------- messages

enum class Answer { kOk, kYes, kNo, kCancel, kEnter, kEscape };

// Each row gives the buttons offered, the default, the icon, how the box is answered and the
// button ShowMessage must report.
TEST(QtWindowSystemTest, MessageBoxShowsTheRequestAndReturnsTheButton) {
  const struct {
    MessageButtons buttons;
    MessageButton default_button;
    MessageIcon icon;
    Answer answer;
    MessageButton expected;
  } cases[] = {
      {MessageButtons::kOk, MessageButton::kOk, MessageIcon::kInformation, Answer::kOk, MessageButton::kOk},
      {MessageButtons::kOk, MessageButton::kOk, MessageIcon::kCritical, Answer::kEscape, MessageButton::kOk},
      {MessageButtons::kYesNo, MessageButton::kYes, MessageIcon::kQuestion, Answer::kNo, MessageButton::kNo},
      {MessageButtons::kYesNo, MessageButton::kYes, MessageIcon::kQuestion, Answer::kEnter, MessageButton::kYes},
      // Dismissing a question is not its No.
      {MessageButtons::kYesNo, MessageButton::kYes, MessageIcon::kQuestion, Answer::kEscape, MessageButton::kCancel},
      {MessageButtons::kYesNoCancel, MessageButton::kNo, MessageIcon::kQuestion, Answer::kEnter, MessageButton::kNo},
      {MessageButtons::kYesNoCancel, MessageButton::kNo, MessageIcon::kQuestion, Answer::kYes, MessageButton::kYes},
      {MessageButtons::kYesNoCancel, MessageButton::kYes, MessageIcon::kExclamation, Answer::kCancel, MessageButton::kCancel},
      {MessageButtons::kYesNoCancel, MessageButton::kYes, MessageIcon::kExclamation, Answer::kEscape, MessageButton::kCancel},
  };
  // Indexed by int(MessageIcon), so this order must follow the order of that enum's values.
  const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                     QMessageBox::Critical, QMessageBox::Question};
  // Indexed by int(MessageButton) for both the default button and the clicked one, so it must
  // follow that enum's order.
  const QMessageBox::StandardButton standard[] = {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No,
                                                  QMessageBox::Cancel};
  QtWindowSystem window_system;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "buttons " << int(c.buttons) << " answer " << int(c.answer));
    // Capturing `c` by reference works because ShowMessage does not return until this lambda has
    // run and the box has closed.
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), "Delete Article Template?");
      EXPECT_EQ(box->text(), "<b>Are you sure?</b>");  // shown as it stands
      // Markup in the text is shown literally, never rendered.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->icon(), icons[int(c.icon)]);
      const QMessageBox::StandardButtons expected_buttons =
          c.buttons == MessageButtons::kOk      ? QMessageBox::Ok
          : c.buttons == MessageButtons::kYesNo ? QMessageBox::Yes | QMessageBox::No
                                                : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      EXPECT_EQ(box->standardButtons(), expected_buttons);
      EXPECT_EQ(box->defaultButton(), box->button(standard[int(c.default_button)]));
      switch (c.answer) {
        case Answer::kEnter:
          QTest::keyClick(box, Qt::Key_Return);
          break;
        case Answer::kEscape:
          QTest::keyClick(box, Qt::Key_Escape);
          break;
        default:
          QTest::mouseClick(box->button(standard[int(c.answer)]), Qt::LeftButton);
      }
    });
    // The request fields here are, in order: text, title, icon, buttons and default button.
    const MessageButton pressed = window_system.ShowMessage(
        nullptr, {"<b>Are you sure?</b>", "Delete Article Template?", c.icon, c.buttons, c.default_button});
    EXPECT_EQ(pressed, c.expected);
  }
}

// ---------------------------------------------------------------- file dialogs

TEST(QtWindowSystemTest, DetailsAreTheBoxsDetailedTextWhenGiven) {
  QtWindowSystem window_system;
  // Both an empty details string and a real one are passed through; empty must leave the box
  // without detailed text.
  for (const QString& details : {QString(), QString("a.txt: holds one line only\n")}) {
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->detailedText(), details);
      box->accept();
    });
    MessageRequest request;
    request.text = "1 article pages and 1 index page created!";
    request.title = "Complete!";
    request.details = details;
    window_system.ShowMessage(nullptr, request);
  }
}

// Covers open and save, each with and without the overwrite question; the existing shop.bkx is
// both the preselected name and the file the question would be about.
TEST(QtWindowSystemTest, OpenAndSaveDialogsTakeTheRequest) {
  testing::TempDir dir;
  dir.Write("Projects/shop.bkx", "x");
  const QString folder = QString::fromStdString(dir / "Projects");
  QtWindowSystem window_system;
  for (bool save : {false, true}) {
    for (bool overwrite_question : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "save " << save << " question " << overwrite_question);
      // The seventh field is true only for open, matching ExistingFile below, and a default suffix
      // is given only when saving.
      FileDialogRequest request{"Open Project", folder, "Brindlemark Project", "*.bkx", "shop.bkx",
                                overwrite_question, !save, save ? "bkx" : ""};
      WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open Project");
        EXPECT_EQ(dialog->defaultSuffix(), save ? "bkx" : "");
        EXPECT_EQ(QDir(dialog->directory()), QDir(folder));
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Brindlemark Project (*.bkx)"});
        EXPECT_EQ(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !overwrite_question);
        // The given file name is preselected inside the start folder.
        EXPECT_EQ(dialog->selectedFiles(), QStringList{folder + "/shop.bkx"});
        // Since shop.bkx exists, accepting a save with the question on would open a second,
        // unanswered confirmation box.
        if (save && overwrite_question) {
          dialog->reject();  // accepting would ask about replacing shop.bkx
          return;
        }
        static_cast<QDialog*>(dialog)->accept();
      });
      const std::optional<QString> chosen = save ? window_system.SaveFileDialog(nullptr, request)
                                                 : window_system.OpenFileDialog(nullptr, request);
      // A rejected dialog yields no path; an accepted one yields the full path of the preselected
      // file.
      if (save && overwrite_question)
        EXPECT_EQ(chosen, std::nullopt);
      else
        EXPECT_EQ(chosen, folder + "/shop.bkx");
    }
  }
}

TEST(QtWindowSystemTest, FolderBrowseOffersFoldersOnly) {
  testing::TempDir dir;
  dir.MakeDir("Site Input");
  const QString folder = QString::fromStdString(dir / "Site Input");
  QtWindowSystem window_system;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select Input Directory...");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // The dialog opens in the start folder and, accepted unchanged, returns that folder.
    EXPECT_EQ(dialog->directory().absolutePath(), folder) << "starts where it was asked to";
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(window_system.BrowseForFolder(nullptr, "Select Input Directory...", folder), folder);

  WhenShown<QFileDialog>([](QFileDialog* dialog) {
    // An empty start folder makes the dialog open at the file system's root.
    EXPECT_EQ(dialog->directory().absolutePath(), QDir::rootPath()) << "no start: the top";
    dialog->reject();
  });
  EXPECT_EQ(window_system.BrowseForFolder(nullptr, "Select Output Directory...", {}),
            std::nullopt);
}

// ---------------------------------------------------------------- colour

TEST(QtWindowSystemTest, ColourPickerSpeaksRedInTheLowByte) {
  // Colours travel as 0xBBGGRR: 0x563412 is red 0x12, green 0x34, blue 0x56, and the picked (255,
  // 128, 1) comes back as 0x01 << 16 | 0x80 << 8 | 0xFF = 0x0180FF.
  QtWindowSystem window_system;
  WhenShown<QColorDialog>([](QColorDialog* dialog) {
    EXPECT_EQ(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
    dialog->setCurrentColor(QColor(255, 128, 1));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(window_system.PickColor(nullptr, 0x563412), 0x0180FF);

  // Cancelling the picker gives no colour.
  WhenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(window_system.PickColor(nullptr, 0xFFFFFF), std::nullopt);
}

// ---------------------------------------------------------------- publishing

TEST(QtWindowSystemTest, TheDestinationDialogGivesItsFieldsAndTestsThem) {
  QtWindowSystem window_system;
  DestinationRequest request;
  request.address = "ftp://example.org/www";
  request.user = "me";
  std::vector<DestinationAnswer> tested;
  // The callback is what the Test Connection button runs; every call is kept so the fields it got
  // can be checked after the dialog closes.
  request.test = [&](const DestinationAnswer& fields) {
    tested.push_back(fields);
    return QString("Connected: 3 files are there.");
  };
  // `tested` is shared by both rounds, so its size grows by one per round.
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    WhenShown<QDialog>([&](QDialog* dialog) {
      EXPECT_EQ(dialog->objectName(), "frmPublishTo");
      auto* address = dialog->findChild<QLineEdit*>("txtPublishTo");
      auto* user = dialog->findChild<QLineEdit*>("txtPublishUser");
      auto* password = dialog->findChild<QLineEdit*>("txtPublishPassword");
      auto* remember = dialog->findChild<QCheckBox*>("chkRememberPassword");
      if (!address || !user || !password || !remember) {
        ADD_FAILURE() << "a field is missing";
        dialog->reject();
        return;
      }
      EXPECT_EQ(address->text(), "ftp://example.org/www");
      EXPECT_EQ(user->text(), "me");
      EXPECT_TRUE(password->text().isEmpty());
      EXPECT_EQ(password->echoMode(), QLineEdit::Password);
      EXPECT_FALSE(remember->isChecked());
      // A folder has no user and no password.
      address->setText("/srv/www");
      EXPECT_FALSE(user->isEnabled());
      EXPECT_FALSE(password->isEnabled());
      EXPECT_FALSE(remember->isEnabled());
      // Surrounding spaces do not stop an sftp address from enabling the fields again.
      address->setText(" sftp://example.org/www ");
      EXPECT_TRUE(user->isEnabled() && password->isEnabled() && remember->isEnabled());
      user->setText("you");
      password->setText(" pass word ");
      remember->setChecked(true);
      // The callback's answer must appear in the label straight after the click.
      dialog->findChild<QPushButton*>("cmdTestConnection")->click();
      EXPECT_EQ(dialog->findChild<QLabel*>("lblTestConnection")->text(),
                "Connected: 3 files are there.");
      accept ? dialog->accept() : dialog->reject();
    });
    const std::optional<DestinationAnswer> answer =
        window_system.AskPublishDestination(nullptr, request);
    // One test click per round: 1 after the accepted round, 2 after the rejected one.
    ASSERT_EQ(tested.size(), accept ? 1u : 2u);
    // A password's spaces are its own; the address and user are trimmed.
    EXPECT_EQ(tested.back().address, "sftp://example.org/www");
    EXPECT_EQ(tested.back().user, "you");
    EXPECT_EQ(tested.back().password, " pass word ");
    EXPECT_TRUE(tested.back().rememberPassword);
    // Rejecting gives no answer even though the connection test already ran with the edited
    // fields.
    ASSERT_EQ(answer.has_value(), accept);
    if (!accept) continue;
    EXPECT_EQ(answer->address, "sftp://example.org/www");
    EXPECT_EQ(answer->user, "you");
    EXPECT_EQ(answer->password, " pass word ");
    EXPECT_TRUE(answer->rememberPassword);
  }
}

TEST(QtWindowSystemTest, APasswordIsAskedWithoutBeingShown) {
  QtWindowSystem window_system;
  for (bool accept : {true, false}) {
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "Publish");
      EXPECT_EQ(dialog->labelText(), "Password for ftp://me@example.org/www:");
      // The typed password is masked while entered.
      EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
      dialog->setTextValue("secret");
      accept ? dialog->accept() : dialog->reject();
    });
    const std::optional<QString> password =
        window_system.AskPassword(nullptr, "Publish", "Password for ftp://me@example.org/www:");
    // The typed text is returned only when accepted; rejecting discards it.
    EXPECT_EQ(password, accept ? std::optional<QString>("secret") : std::nullopt);
  }
}

// ---------------------------------------------------------------- folders

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Every URL handed to the desktop, in the order it arrived.
  QList<QUrl> opened;
 public slots:
  // setUrlHandler names this by the string "Open", so it has to remain a slot.
  void Open(const QUrl& url) { opened << url; }
};

TEST(QtWindowSystemTest, OpenFolderHandsAFileUrlToTheDesktop) {
  testing::TempDir dir;
  // A name with a space and the characters # % ; and ' must reach the desktop as a local file URL
  // whose path comes back exactly.
  dir.MakeDir("a b#c%d;e 'f'");
  const QString folder = QString::fromStdString(dir / "a b#c%d;e 'f'");
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "Open");
  QtWindowSystem window_system;
  QString error;
  EXPECT_TRUE(window_system.OpenFolder(folder, &error));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_TRUE(recorder.opened[0].isLocalFile());
  EXPECT_EQ(recorder.opened[0].toLocalFile(), folder);

  // A missing folder and an empty path are both refused, and the error quotes the path as given.
  for (const QString& missing : {QString::fromStdString(dir / "gone"), QString()}) {
    error.clear();
    EXPECT_FALSE(window_system.OpenFolder(missing, &error));
    EXPECT_TRUE(error.contains("\"" + missing + "\"")) << error.toStdString();
  }
  // Refused calls hand nothing to the desktop.
  EXPECT_EQ(recorder.opened.size(), 1);
  QDesktopServices::unsetUrlHandler("file");
}

TEST(QtWindowSystemTest, OpenPageHandsAFileUrlToTheDesktop) {
  testing::TempDir dir;
  dir.Write("out/index.html", "<p>x</p>");
  const QString page = QString::fromStdString(dir / "out/index.html");
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "Open");
  QtWindowSystem window_system;
  QString error;
  EXPECT_TRUE(window_system.OpenPage(page, &error));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0].toLocalFile(), page);

  EXPECT_FALSE(window_system.OpenPage(QString::fromStdString(dir / "out/gone.html"), &error));
  EXPECT_TRUE(error.contains("gone.html")) << error.toStdString();
  // An existing folder is refused as a page, as is a missing file.
  EXPECT_FALSE(window_system.OpenPage(QString::fromStdString(dir / "out"), &error))
      << "a folder is no page";
  EXPECT_EQ(recorder.opened.size(), 1);
  QDesktopServices::unsetUrlHandler("file");
}

}  // namespace
}  // namespace bm

#include "qt_window_system_test.moc"
