#include "ui/template_pane.h"

#include <QPushButton>

#include "template_windows/template_kind_widgets.h"
#include "ui/widget_factory.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "window_services/window_units.h"

namespace bm {

TemplatePane::TemplatePane(TemplateKind kind, int left, QWidget* parent)
    : QGroupBox(FromAscii(Info(kind).frameCaption), parent), kind_(kind) {
  const TemplateKindInfo& info = Info(kind);
  setObjectName(FromAscii(info.frame));
  setGeometry(Twips(left, 120, 4575, 2775));

  list_ = new ListBox(this);
  list_->setObjectName(FromAscii(info.list));
  list_->setSorted(true);
  list_->setGeometry(Twips(120, 240, 4335, 1815));

  new_button_ = MakeButton(info.newButton, "&New", Twips(120, 2220, 1335, 375), this);
  edit_button_ = MakeButton(info.editButton, "&Edit", Twips(1620, 2220, 1335, 375), this);
  delete_button_ = MakeButton(info.deleteButton, "&Delete", Twips(3120, 2220, 1335, 375), this);
  UpdateButtons();

  connect(list_, &ListBox::click, this, [this] {
    UpdateButtons();
    emit selectionClicked();
  });
  connect(list_, &ListBox::doubleClick, this, [this] {
    if (selectedRow() >= 0) emit editRequested();
  });
  connect(new_button_, &QPushButton::clicked, this, &TemplatePane::newRequested);
  connect(edit_button_, &QPushButton::clicked, this, &TemplatePane::editRequested);
  connect(delete_button_, &QPushButton::clicked, this, &TemplatePane::deleteRequested);
}

void TemplatePane::Fill(const std::vector<std::string>& names) {
  list_->clearRows();
  for (const std::string& name : names) list_->addRow(FromLocalPath(name));
  UpdateButtons();
}

int TemplatePane::count() const { return list_->count(); }

int TemplatePane::selectedRow() const { return list_->selectedPosition(); }

void TemplatePane::SelectRow(int row) { list_->setSelectedPosition(row); }

void TemplatePane::UpdateButtons() {
  const bool selected = selectedRow() >= 0;
  edit_button_->setEnabled(selected);
  delete_button_->setEnabled(selected);
}

}  // namespace bm
