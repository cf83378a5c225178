// What the windows need from the window system beyond their own controls:
// message boxes, the file and folder dialogs, the colour picker, the name
// dialog for new templates, the publish destination dialog and the password
// question, and opening a folder in the file browser or a page in the
// browser.
//
// Every window asks through this one interface, so tests answer with a
// scripted fake and check what was asked. Requests are plain values.
#ifndef BRINDLEMARK_WINDOW_SERVICES_WINDOW_SYSTEM_H_
#define BRINDLEMARK_WINDOW_SERVICES_WINDOW_SYSTEM_H_

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace bm {

enum class MessageIcon { kInformation, kExclamation, kCritical, kQuestion };
enum class MessageButtons { kOk, kYesNo, kYesNoCancel };
enum class MessageButton { kOk, kYes, kNo, kCancel };

struct MessageRequest {
  MessageRequest() = default;
  MessageRequest(QString text, QString title, MessageIcon icon, MessageButtons buttons,
                 MessageButton defaultButton)
      : text(std::move(text)),
        title(std::move(title)),
        icon(icon),
        buttons(buttons),
        defaultButton(defaultButton) {}

  QString text;
  QString title;
  MessageIcon icon = MessageIcon::kInformation;
  MessageButtons buttons = MessageButtons::kOk;
  /// The button Enter presses; the first of `buttons` unless a window names another.
  MessageButton defaultButton = MessageButton::kOk;
  /// More to read, shown on request below the text; none when empty.
  QString details;
};

struct FileDialogRequest {
  QString title;
  QString initialFolder;
  QString filterDescription;  // e.g. "Brindlemark Project"
  QString filterPattern;      // e.g. "*.bkx"
  QString proposedFile;       // the file name the dialog offers, may be empty
  bool confirmOverwrite = false;  // Save: ask before replacing an existing file
  bool mustExist = false;         // Open: accept only a file that exists
  /// Save: added, after a ".", to a name typed without an extension ("bkx").
  QString defaultSuffix = {};
};

/// What the publish destination dialog was left with.
struct DestinationAnswer {
  QString address = {};   // as typed, trimmed
  QString user = {};      // as typed, trimmed; empty: the address's own, if any
  QString password = {};  // as typed; empty when none was typed
  bool rememberPassword = false;  // "Remember the password in the keyring"
};

/// The publish destination dialog.
struct DestinationRequest {
  QString address;  // the destination so far, offered for editing; may be empty
  QString user;     // its user, offered in a field of its own; may be empty
  /// Test Connection: what trying the dialog's fields as they stand
  /// found, in words.
  std::function<QString(const DestinationAnswer& fields)> test;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  /// A modal message box; returns the button pressed. Dismissing it (Esc,
  /// the close button) answers Cancel, also for Yes and No, or OK in a box
  /// with OK alone.
  virtual MessageButton ShowMessage(QWidget* parent, const MessageRequest& request) = 0;
  /// The common Open and Save dialogs: the chosen full path, or nothing when cancelled.
  virtual std::optional<QString> OpenFileDialog(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileDialog(QWidget* parent, const FileDialogRequest& request) = 0;
  /// The folder-browse dialog: file-system folders only, starting in
  /// `start` (the top of the folder tree when it is empty).
  virtual std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title,
                                                 const QString& start) = 0;
  /// The colour picker, starting at `current` (0xBBGGRR); the colour chosen, or nothing.
  virtual std::optional<std::int32_t> PickColor(QWidget* parent, std::int32_t current) = 0;
  /// The "Create New Template" name dialog, application-modal and centred
  /// over `parent`: the name as typed, or "" when cancelled or closed.
  virtual QString AskTemplateName(QWidget* parent) = 0;
  /// The "Publish To" dialog: where the site goes ("sftp://user@host/path",
  /// "ftp://…", "ftps://…" or a folder), the user and password for a
  /// server, with Test Connection; its fields as left, or nothing when
  /// cancelled.
  virtual std::optional<DestinationAnswer> AskPublishDestination(
      QWidget* parent, const DestinationRequest& request) = 0;
  /// A modal question for a password, typed without being shown: the
  /// password, or nothing when cancelled.
  virtual std::optional<QString> AskPassword(QWidget* parent, const QString& title,
                                             const QString& text) = 0;
  /// Opens `folder` in the system's file browser. False, with *error set,
  /// when the file browser could not be started.
  virtual bool OpenFolder(const QString& folder, QString* error) = 0;
  /// Opens the page `file` in the user's browser. False, with *error set,
  /// when it is missing or no browser could be started.
  virtual bool OpenPage(const QString& file, QString* error) = 0;
  /// Opens the web address `address` (the live preview's
  /// "http://127.0.0.1:8642/") in the user's browser. False, with *error
  /// set, when no browser could be started.
  virtual bool OpenAddress(const QString& address, QString* error) = 0;
};

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_WINDOW_SYSTEM_H_
