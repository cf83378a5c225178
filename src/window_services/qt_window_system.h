// The window system as Qt offers it: QMessageBox, QFileDialog, QColorDialog,
// QInputDialog for passwords, the template name dialog it is given, the
// publish destination dialog, and the desktop's launcher for folders.
#ifndef BRINDLEMARK_WINDOW_SERVICES_QT_WINDOW_SYSTEM_H_
#define BRINDLEMARK_WINDOW_SERVICES_QT_WINDOW_SYSTEM_H_

#include <functional>

#include "window_services/window_system.h"

namespace bm {

class QtWindowSystem : public WindowSystem {
 public:
  /// Shows the name dialog for new templates: the name as typed, or "".
  using NameDialog = std::function<QString(QWidget* parent)>;

  /// Without a name dialog, AskTemplateName answers "" (cancelled).
  explicit QtWindowSystem(NameDialog name_dialog = {}) : name_dialog_(std::move(name_dialog)) {}

  MessageButton ShowMessage(QWidget* parent, const MessageRequest& request) override;
  std::optional<QString> OpenFileDialog(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> SaveFileDialog(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title,
                                         const QString& start) override;
  std::optional<std::int32_t> PickColor(QWidget* parent, std::int32_t current) override;
  QString AskTemplateName(QWidget* parent) override;
  std::optional<DestinationAnswer> AskPublishDestination(
      QWidget* parent, const DestinationRequest& request) override;
  std::optional<QString> AskPassword(QWidget* parent, const QString& title,
                                     const QString& text) override;
  /// Hands a file URL of the folder to the desktop's launcher (never a
  /// command line). A folder that does not exist is refused.
  bool OpenFolder(const QString& folder, QString* error) override;
  /// Hands a file URL of the page to the desktop's launcher.
  bool OpenPage(const QString& file, QString* error) override;
  bool OpenAddress(const QString& address, QString* error) override;

 private:
  NameDialog name_dialog_;
};

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_QT_WINDOW_SYSTEM_H_
