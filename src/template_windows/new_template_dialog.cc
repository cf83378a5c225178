/*
 * Builds the fixed-size, application-modal dialog that asks for a new template's name and hands
 * that name back. The constructor lays out a prompt, a text box, and Create and Cancel buttons.
 * Create copies the typed text into name_ and accepts; every other way of closing leaves name_
 * empty. AskTemplateName runs a fresh dialog to its end and returns whatever name_ then holds.
 */
#include "template_windows/new_template_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "window_services/controls.h"
#include "window_services/window_units.h"

namespace bm {

NewTemplateDialog::NewTemplateDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmNewTemplate");
  setWindowTitle("Create New Template");
  setWindowModality(Qt::ApplicationModal);
  // The test expects 291 x 99 pixels from these sizes, which is 15 twips per pixel.
  setFixedSize(Px(4365), Px(1485));

  // Created in tab order.
  name_box_ = new TextBox(this);
  name_box_->setObjectName("txtTemplate");
  name_box_->setGeometry(Twips(120, 480, 4095, 285));

  create_button_ = new QPushButton("&Create", this);
  create_button_->setObjectName("cmdContinue");
  create_button_->setDefault(true);
  create_button_->setGeometry(Twips(1680, 960, 1215, 375));

  cancel_button_ = new QPushButton("Cancel", this);
  cancel_button_->setObjectName("cmdCancel");
  cancel_button_->setGeometry(Twips(3000, 960, 1215, 375));

  prompt_label_ = new QLabel("Enter a file name for the new template...", this);
  prompt_label_->setObjectName("Label1");
  prompt_label_->setGeometry(Twips(120, 240, 4095, 255));

  connect(create_button_, &QPushButton::clicked, this, &NewTemplateDialog::AcceptName);
  // Esc and the title bar's close button reject the dialog too.
  connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);

  name_box_->setFocus();
}

void NewTemplateDialog::AcceptName() {
  // name_ is set only here, so a rejected dialog returns an empty name; the text is kept
  // untrimmed.
  name_ = name_box_->text();
  accept();
}

QString AskTemplateName(QWidget* parent) {
  NewTemplateDialog dialog(parent);
  dialog.exec();
  return dialog.name();
}

}  // namespace bm
