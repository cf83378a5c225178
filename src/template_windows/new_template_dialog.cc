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
  setFixedSize(Px(4365), Px(1485));

  // Created in tab order.
  txtTemplate = new TextBox(this);
  txtTemplate->setObjectName("txtTemplate");
  txtTemplate->setGeometry(Twips(120, 480, 4095, 285));

  cmdContinue = new QPushButton("&Create", this);
  cmdContinue->setObjectName("cmdContinue");
  cmdContinue->setDefault(true);
  cmdContinue->setGeometry(Twips(1680, 960, 1215, 375));

  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(Twips(3000, 960, 1215, 375));

  Label1 = new QLabel("Enter a file name for the new template...", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(Twips(120, 240, 4095, 255));

  connect(cmdContinue, &QPushButton::clicked, this, &NewTemplateDialog::cmdContinue_Click);
  // Esc and the title bar's close button reject the dialog too.
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  txtTemplate->setFocus();
}

void NewTemplateDialog::cmdContinue_Click() {
  newTemplateName = txtTemplate->text();
  accept();
}

QString AskTemplateName(QWidget* parent) {
  NewTemplateDialog dialog(parent);
  dialog.exec();
  return dialog.newTemplateName;
}

}  // namespace bm
