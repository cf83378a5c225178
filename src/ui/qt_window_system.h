// The window system as Qt offers it: QMessageBox, QFileDialog, QColorDialog,
// the name dialog frmNewTemplate, and the desktop's launcher for folders.
#ifndef BRINDLEMARK_UI_QT_WINDOW_SYSTEM_H_
#define BRINDLEMARK_UI_QT_WINDOW_SYSTEM_H_

#include "ui/window_system.h"

namespace bm {

class QtWindowSystem : public WindowSystem {
 public:
  MessageButton ShowMessage(QWidget* parent, const MessageRequest& request) override;
  std::optional<QString> OpenFileDialog(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> SaveFileDialog(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> BrowseForFolder(QWidget* parent, const QString& title) override;
  std::optional<std::int32_t> PickColor(QWidget* parent, std::int32_t current) override;
  QString AskTemplateName(QWidget* parent) override;
  /// Hands a file URL of the folder to the desktop's launcher (never a
  /// command line). A folder that does not exist is refused.
  bool OpenFolder(const QString& folder, QString* error) override;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_QT_WINDOW_SYSTEM_H_
