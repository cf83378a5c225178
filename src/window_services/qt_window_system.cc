/*
 * Implements the window system with real Qt dialogs and desktop services. Each dialog is built on
 * the stack, made application modal, run with exec(), and turned into the program's own answer
 * types: a MessageButton, an optional path, an optional 0xBBGGRR colour, or the fields of a
 * publish destination. Message boxes map the program's icon and button sets onto Qt's standard
 * ones, then map the pressed button back again. The open-folder, open-page and open-address
 * functions hand a path or address to QDesktopServices and report failures through an optional
 * error string.
 */
#include "window_services/qt_window_system.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "window_services/color_button.h"

namespace bm {
namespace {

// Any value outside the four named icons falls through to NoIcon.
QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kInformation:
      return QMessageBox::Information;
    case MessageIcon::kExclamation:
      return QMessageBox::Warning;
    case MessageIcon::kCritical:
      return QMessageBox::Critical;
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Each pair links a Qt standard button to the answer it stands for. ShowMessage matches the
// pressed button against these pairs to find the answer.
std::vector<std::pair<QMessageBox::StandardButton, MessageButton>> ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::kOk:
      return {{QMessageBox::Ok, MessageButton::kOk}};
    case MessageButtons::kYesNo:
      return {{QMessageBox::Yes, MessageButton::kYes}, {QMessageBox::No, MessageButton::kNo}};
    case MessageButtons::kYesNoCancel:
      return {{QMessageBox::Yes, MessageButton::kYes},
              {QMessageBox::No, MessageButton::kNo},
              {QMessageBox::Cancel, MessageButton::kCancel}};
  }
  return {{QMessageBox::Ok, MessageButton::kOk}};
}

// Shows a file or folder dialog: the first path chosen, or nothing.
std::optional<QString> FirstChosen(QFileDialog& dialog) {
  // A rejected dialog, or one that returns an empty first path, yields nullopt. Callers never
  // receive an empty string as a chosen path.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return chosen.first();
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title, request.initialFolder);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(mode);
  // With mustExist set, only an existing file can be accepted. Otherwise any name can be typed.
  dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QString filter = request.filterPattern;
  // With a description, the filter takes Qt's "description (patterns)" form: "Web pages" with
  // "*.htm *.html" becomes "Web pages (*.htm *.html)". Without one, the bare pattern is used.
  if (!request.filterDescription.isEmpty())
    filter = request.filterDescription + " (" + request.filterPattern + ")";
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(request.defaultSuffix);
  // The option is the inverse of the request, so confirmOverwrite true means Qt asks before
  // replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  if (!request.proposedFile.isEmpty()) dialog.selectFile(request.proposedFile);
  return FirstChosen(dialog);
}

}  // namespace

MessageButton QtWindowSystem::ShowMessage(QWidget* parent, const MessageRequest& request) {
  // No standard buttons are passed here, so that the buttons can be added one at a time and their
  // pointers kept.
  QMessageBox box(IconOf(request.icon), request.title, request.text, QMessageBox::NoButton, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // The texts name files and folders; nothing in them is markup.
  box.setTextFormat(Qt::PlainText);
  if (!request.details.isEmpty()) box.setDetailedText(request.details);

  const auto buttons = ButtonsOf(request.buttons);
  std::vector<std::pair<QAbstractButton*, MessageButton>> added;
  QPushButton* default_button = nullptr;
  for (const auto& [standard, ours] : buttons) {
    QPushButton* button = box.addButton(standard);
    added.emplace_back(button, ours);
    // The first button is the default unless a later one matches the requested default. In a
    // Yes/No box asking for No, Yes is taken first and then replaced by No. A requested default
    // that the box lacks leaves the first button as default.
    if (ours == request.defaultButton || !default_button) default_button = button;
  }
  box.setDefaultButton(default_button);
  // Esc and the title bar's close button answer Cancel, or OK in a box with
  // OK alone. A Yes/No box has no Cancel to show, so a hidden one takes
  // them: dismissing a question must not count as its No, which would drop
  // unsaved work.
  MessageButton escape = MessageButton::kCancel;
  if (request.buttons == MessageButtons::kOk) {
    escape = MessageButton::kOk;
    // In an OK box, added.back() is the OK button, so Esc presses OK.
    box.setEscapeButton(added.back().first);
  } else if (request.buttons == MessageButtons::kYesNo) {
    // The hidden Cancel is not in `added`, so when Esc or close picks it, the loop below finds no
    // match and the answer falls back to escape, which is kCancel.
    QPushButton* dismiss = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    dismiss->hide();
    box.setEscapeButton(dismiss);
  } else {
    // For Yes/No/Cancel, added.back() is Cancel.
    box.setEscapeButton(added.back().first);
  }

  box.exec();
  for (const auto& [button, ours] : added) {
    if (box.clickedButton() == button) return ours;
  }
  return escape;
}

std::optional<QString> QtWindowSystem::OpenFileDialog(QWidget* parent,
                                                      const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtWindowSystem::SaveFileDialog(QWidget* parent,
                                                      const FileDialogRequest& request) {
  // A save dialog must allow new names, so mustExist is cleared on a copy and the caller's request
  // stays as it was.
  FileDialogRequest save = request;
  save.mustExist = false;
  return RunFileDialog(parent, save, QFileDialog::AcceptSave);
}

std::optional<QString> QtWindowSystem::BrowseForFolder(QWidget* parent, const QString& title,
                                                       const QString& start) {
  QFileDialog dialog(parent, title);
  dialog.setWindowModality(Qt::ApplicationModal);
  // An empty start folder opens the dialog at the file system root.
  dialog.setDirectory(start.isEmpty() ? QDir::rootPath() : start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return FirstChosen(dialog);
}

std::optional<std::int32_t> QtWindowSystem::PickColor(QWidget* parent, std::int32_t current) {
  QColorDialog dialog(ColorButton::ToQColor(current), parent);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return std::nullopt;
  // The program's colours are 0xBBGGRR: red in the low byte.
  return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

QString QtWindowSystem::AskTemplateName(QWidget* parent) {
  // When no name dialog is set, the answer is an empty string.
  return name_dialog_ ? name_dialog_(parent) : QString();
}

std::optional<DestinationAnswer> QtWindowSystem::AskPublishDestination(
    QWidget* parent, const DestinationRequest& request) {
  QDialog dialog(parent);
  dialog.setObjectName("frmPublishTo");
  dialog.setWindowTitle("Publish To");
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(
      "Where the site goes: sftp://host/path, ftp://host/path, ftps://host/path, or a "
      "folder; for a server, the user and the password. The password is never kept with the "
      "project: without it here, or in the keyring, it is asked for when publishing.",
      &dialog);
  label->setWordWrap(true);
  layout->addWidget(label);

  auto* form = new QFormLayout;
  auto* address = new QLineEdit(request.address, &dialog);
  address->setObjectName("txtPublishTo");
  address->setMinimumWidth(420);
  form->addRow("&Address:", address);
  auto* user = new QLineEdit(request.user, &dialog);
  user->setObjectName("txtPublishUser");
  form->addRow("&User:", user);
  auto* password = new QLineEdit(&dialog);
  password->setObjectName("txtPublishPassword");
  password->setEchoMode(QLineEdit::Password);
  form->addRow("&Password:", password);
  auto* remember = new QCheckBox("&Remember the password in the keyring", &dialog);
  remember->setObjectName("chkRememberPassword");
  form->addRow(QString(), remember);
  layout->addLayout(form);

  // A user and a password are for a server; a folder has neither.
  const auto show_server_fields = [&] {
    const QString text = address->text().trimmed();
    const qsizetype scheme = text.indexOf("://");
    const bool server = scheme > 0 && text.left(scheme).compare("file", Qt::CaseInsensitive) != 0;
    for (QWidget* field : {static_cast<QWidget*>(user), static_cast<QWidget*>(password),
                           static_cast<QWidget*>(remember)})
      field->setEnabled(server);
  };
  // The function runs once so the first state matches the address passed in, then again on every
  // edit.
  show_server_fields();
  QObject::connect(address, &QLineEdit::textChanged, &dialog, show_server_fields);

  // Address and user are trimmed. The password is taken exactly as typed.
  const auto fields = [&] {
    return DestinationAnswer{address->text().trimmed(), user->text().trimmed(), password->text(),
                             remember->isChecked()};
  };
  auto* test_row = new QHBoxLayout;
  auto* test = new QPushButton("&Test Connection", &dialog);
  test->setObjectName("cmdTestConnection");
  auto* result = new QLabel(&dialog);
  result->setObjectName("lblTestConnection");
  result->setWordWrap(true);
  result->setTextFormat(Qt::PlainText);
  test_row->addWidget(test);
  test_row->addWidget(result, 1);
  layout->addLayout(test_row);
  // The test callback runs inside the click handler and blocks until it returns. The text it
  // returns replaces the result label.
  QObject::connect(test, &QPushButton::clicked, &dialog, [&] {
    // Without a test callback, the button does nothing.
    if (!request.test) return;
    // A server may take a while to answer: once at a time.
    test->setEnabled(false);
    result->setText("Connecting...");
    result->setText(request.test(fields()));
    test->setEnabled(true);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  std::optional<DestinationAnswer> answer;
  // The fields are read only on acceptance. Cancel returns nullopt.
  if (accepted) answer = fields();
  // The answer already holds its own QString of the password, so clearing the field removes the
  // text from the dialog before it is destroyed.
  password->clear();
  return answer;
}

std::optional<QString> QtWindowSystem::AskPassword(QWidget* parent, const QString& title,
                                                   const QString& text) {
  QInputDialog dialog(parent);
  dialog.setObjectName("frmPassword");
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowTitle(title);
  dialog.setLabelText(text);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QString password = dialog.textValue();
  // The dialog's copy of the password is emptied once the value has been read out.
  dialog.setTextValue(QString());
  return password;
}

bool QtWindowSystem::OpenFolder(const QString& folder, QString* error) {
  // The error pointer may be null. In that case failures are reported only through the false
  // return.
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  // An empty path, or one that is not an existing directory, fails before any file browser is
  // asked.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return fail(QString("The folder \"%1\" does not exist.").arg(folder));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
    return fail(QString("No file browser could be started to show \"%1\".").arg(folder));
  return true;
}

bool QtWindowSystem::OpenPage(const QString& file, QString* error) {
  const auto fail = [&](const QString& reason) {
    if (error) *error = reason;
    return false;
  };
  // Only an existing regular file counts as a page. A folder or a missing path fails here.
  if (!QFileInfo(file).isFile()) return fail(QString("The page \"%1\" does not exist.").arg(file));
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    return fail(QString("No browser could be started to show \"%1\".").arg(file));
  return true;
}

bool QtWindowSystem::OpenAddress(const QString& address, QString* error) {
  // The address is parsed in strict mode, and any failure to open it is reported as a browser
  // failure.
  if (QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode))) return true;
  if (error) *error = QString("No browser could be started to show %1.").arg(address);
  return false;
}

}  // namespace bm
