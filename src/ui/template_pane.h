// One template kind's frame in the main window: the sorted list of the
// kind's templates with its New, Edit and Delete buttons. The pane keeps
// its buttons in step with the list and says what the user asked for; the
// main window does the work.
#ifndef BRINDLEMARK_UI_TEMPLATE_PANE_H_
#define BRINDLEMARK_UI_TEMPLATE_PANE_H_

#include <QGroupBox>
#include <string>
#include <vector>

#include "library/template_kind.h"

class QPushButton;

namespace bm {

class ListBox;

class TemplatePane : public QGroupBox {
  Q_OBJECT
 public:
  /// The pane of `kind`, placed at `left` twips in `parent`.
  TemplatePane(TemplateKind kind, int left, QWidget* parent);

  TemplateKind kind() const { return kind_; }

  /// Empties the list and fills it with `names`; nothing is selected after.
  void Fill(const std::vector<std::string>& names);
  /// How many templates the list shows.
  int count() const;
  /// The selected row, -1 when none.
  int selectedRow() const;
  /// Selects `row` (-1: none) as a click would, raising selectionClicked().
  void SelectRow(int row);

 signals:
  /// The selection was set, by the user or by the program.
  void selectionClicked();
  void newRequested();
  /// Edit, or a double-click on a selected row.
  void editRequested();
  void deleteRequested();

 private:
  void UpdateButtons();

  TemplateKind kind_;
  ListBox* list_;
  QPushButton* new_button_;
  QPushButton* edit_button_;
  QPushButton* delete_button_;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_TEMPLATE_PANE_H_
