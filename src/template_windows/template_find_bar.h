// The editor's find bar: a strip at the bottom of the window that finds text
// in the template box and replaces it, one match at a time or all at once.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FIND_BAR_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FIND_BAR_H_

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace bm {

class TemplateFindBar : public QWidget {
  Q_OBJECT

 public:
  /// A bar, hidden, working on `box`.
  TemplateFindBar(QPlainTextEdit* box, QWidget* parent);

  /// Shows the bar for finding (without the replace row) or for replacing,
  /// with the box's selection as the text to find when it lies within one
  /// line, and puts the caret in the find field.
  void ShowFind();
  void ShowReplace();
  /// Hides the bar and gives the focus back to the box.
  void Close();
  bool replacing() const;

  /// Selects the next match after the selection (or the caret), going on
  /// from the other end once; false, with "Not found" in the bar, when there
  /// is none. Without a text to find, shows the bar instead.
  bool FindNext(bool backward = false);
  /// Replaces the selection when it is a match, then finds the next one.
  void Replace();
  /// Replaces every match in the template as one undo step; the number replaced.
  int ReplaceAll();

 private:
  bool SelectionMatches() const;
  void SetResult(const QString& text);
  void Open(bool replace);

  QPlainTextEdit* box_;
  QLabel* find_label_;
  QLineEdit* find_box_;
  QPushButton* find_next_button_;
  QCheckBox* match_case_box_;
  QLabel* result_label_;
  QPushButton* close_button_;
  QLabel* replace_label_;
  QLineEdit* replace_box_;
  QPushButton* replace_button_;
  QPushButton* replace_all_button_;
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_FIND_BAR_H_
