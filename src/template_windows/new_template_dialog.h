// The "Create New Template" dialog: asks for the name of a new template.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_NEW_TEMPLATE_DIALOG_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_NEW_TEMPLATE_DIALOG_H_

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace bm {

class TextBox;

class NewTemplateDialog : public QDialog {
  Q_OBJECT
 public:
  /// A dialog with an empty name, centred over `parent` when it shows.
  explicit NewTemplateDialog(QWidget* parent = nullptr);

  /// The name exactly as typed when Create was pressed; empty until then,
  /// and after Cancel, Esc or closing from the title bar.
  const QString& name() const { return name_; }

 private:
  /// Create: takes the typed name and closes the dialog.
  void AcceptName();

  QString name_;

  QLabel* prompt_label_;
  TextBox* name_box_;
  QPushButton* create_button_;
  QPushButton* cancel_button_;
};

/// Opens a fresh NewTemplateDialog application-modal over `parent` and waits
/// until it is closed: the name typed, or "" when it was cancelled or closed.
QString AskTemplateName(QWidget* parent);

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_NEW_TEMPLATE_DIALOG_H_
