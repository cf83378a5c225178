/*
 * Drives ListBox, CheckBox, TextBox and ComboBox inside a real, shown and active window, with
 * simulated mouse and keyboard input. The tests check the notification rules the controls promise,
 * which differ from Qt's own signals. Every fixture test first runs SetUp to get an active window,
 * then creates controls with Add as children of that window. Table-driven tests build and delete a
 * fresh control per case, so signal counts never mix between cases. QSignalSpy counts each signal,
 * and lambdas connected to click() record what a handler would see at the moment the signal fires.
 */
#include "window_services/controls.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace bm {
namespace {

// A shown, active window to put the controls in: focus and the keyboard
// only work in one.
class ControlsTest : public ::testing::Test {
 protected:
  // Keyboard and focus events only reach widgets in the active window. If the window never becomes
  // active, the fixture fails at once rather than letting later key checks fail for no clear
  // reason.
  void SetUp() override {
    window_.resize(400, 300);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // The constructor arguments come first and the parent goes last, matching the (…, QWidget*
  // parent) shape of every control's constructor.
  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    // The window owns the control. Tests that delete it early remove it from the window as well,
    // so the next case starts alone.
    T* control = new T(std::forward<Args>(args)..., &window_);
    control->show();
    return control;
  }

  QWidget window_;
};

// Lists the row captions top to bottom so a whole order can be compared in one assertion.
QStringList Rows(const QListWidget& list) {
  QStringList rows;
  for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
  return rows;
}

// ---------------------------------------------------------------- ListBox

TEST_F(ControlsTest, ListSettingThePositionAlwaysRaisesClick) {
  // Each case holds the prior selection (-1 for none), the position requested, and the position
  // expected. Requests of -1 or out of range, such as 3 or -7 on three rows, all end with nothing
  // selected.
  const struct {
    int before;  // -1: none
    int set;
    int position;
  } cases[] = {
      {-1, 1, 1}, {1, 1, 1},  // the row selected already
      {2, 0, 0},  {1, -1, -1}, {-1, -1, -1},
      {1, 3, -1},  // past the end
      {1, -7, -1},
  };
  for (const auto& c : cases) {
    ListBox* list = Add<ListBox>();
    for (const char* row : {"a", "b", "c"}) list->addRow(row);
    if (c.before >= 0) list->setSelectedPosition(c.before);
    QSignalSpy clicks(list, &ListBox::click);
    int position_seen = -2;
    // The handler reads the position while click() is being raised, to prove the selection is
    // already in place at that point.
    QObject::connect(list, &ListBox::click, list, [&] { position_seen = list->selectedPosition(); });
    list->setSelectedPosition(c.set);
    // One click() is expected even when the requested row was already selected, or when nothing
    // was selected and none is requested.
    EXPECT_EQ(clicks.count(), 1) << c.before << " -> " << c.set;
    // The handler already sees the new position.
    EXPECT_EQ(position_seen, c.position) << c.before << " -> " << c.set;
    EXPECT_EQ(list->selectedPosition(), c.position) << c.before << " -> " << c.set;
    delete list;
  }
}

// clearRows() suppresses the signal that Qt raises when the selection vanishes. Adding a row
// afterwards must not select it.
TEST_F(ControlsTest, ListEmptyingSelectsNothingAndRaisesNothing) {
  ListBox* list = Add<ListBox>();
  for (const char* row : {"a", "b"}) list->addRow(row);
  list->setSelectedPosition(1);
  QSignalSpy clicks(list, &ListBox::click);
  list->clearRows();
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(list->selectedPosition(), -1);
  EXPECT_EQ(list->selectedText(), QString());
  list->addRow("c");
  EXPECT_EQ(list->selectedPosition(), -1);
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ControlsTest, ListUserClicksSelectAndRaiseClick) {
  ListBox* list = Add<ListBox>();
  list->resize(200, 150);
  for (const char* row : {"a", "b", "c"}) list->addRow(row);
  QSignalSpy clicks(list, &ListBox::click);
  QSignalSpy doubles(list, &ListBox::doubleClick);

  // The click point is the centre of row 1, taken from the view, so the test does not depend on
  // row height or style.
  const QPoint row1 = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
  EXPECT_EQ(list->selectedPosition(), 1);
  EXPECT_EQ(list->selectedText(), "b");
  EXPECT_EQ(clicks.count(), 1);

  // Below the last row, and Ctrl on the selected row: the selection stays.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
  EXPECT_EQ(list->selectedPosition(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row1);
  EXPECT_EQ(list->selectedPosition(), 1);
  // Neither the click below the rows nor the Ctrl+click changed anything, so the count is still
  // the one from the first click.
  EXPECT_EQ(clicks.count(), 1);

  const QPoint row2 = list->visualItemRect(list->item(2)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2);
  // The row is already selected before the double click, so the double click adds a doubleClick()
  // and no further selection change.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row2);
  EXPECT_EQ(list->selectedPosition(), 2);
  EXPECT_EQ(doubles.count(), 1);
}

// Focus goes first to another widget, so that setFocus() on the list is a real focus change and
// runs ListBox::focusInEvent.
TEST_F(ControlsTest, ListFocusSelectsNothingAndTheKeysStartAtTheFirstRow) {
  QLineEdit* other = Add<QLineEdit>();
  other->setFocus();
  ListBox* list = Add<ListBox>();
  list->move(0, 40);
  for (const char* row : {"a", "b", "c"}) list->addRow(row);
  QSignalSpy clicks(list, &ListBox::click);

  list->setFocus();
  ASSERT_TRUE(list->hasFocus());
  // Focus must leave no row selected and no row current. Otherwise the first Down would skip from
  // the current row straight to row 1.
  EXPECT_EQ(list->selectedPosition(), -1);
  EXPECT_EQ(clicks.count(), 0);

  // With no current row, the first Down selects row 0.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->selectedPosition(), 0);
  EXPECT_EQ(clicks.count(), 1);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->selectedPosition(), 1);
  EXPECT_EQ(clicks.count(), 2);

  // Focus leaving and coming back changes nothing.
  other->setFocus();
  // Coming back to a list that has a selection keeps it, because focusInEvent only clears a
  // current row when nothing is selected.
  list->setFocus();
  EXPECT_EQ(list->selectedPosition(), 1);
  EXPECT_EQ(clicks.count(), 2);
}

// Each of the 720 insertion orders of the six names must give the same rows. After "_x.htm" come
// "A.html" and "a.html", which differ only by letter case, so their bytes decide and the
// upper-case one goes first.
TEST_F(ControlsTest, SortedListOrdersByLowerCasedBytesWhateverTheOrderAdded) {
  // "_" (0x5F) sorts before every letter once A-Z are lower-cased; equal
  // names in other letter case sort by their bytes (upper case first); bytes
  // above 0x7F come after ASCII.
  const QStringList expected = {"_x.htm", "A.html", "a.html", "b.HTML", "Zed.htm",
                                QString::fromUtf8("\xC3\xA4.html")};
  // std::next_permutation needs the vector to start in ascending order to walk through every
  // permutation exactly once.
  std::vector<int> order = {0, 1, 2, 3, 4, 5};
  int permutations = 0;
  do {
    ListBox list;
    list.setSorted(true);
    for (int i : order) list.addRow(expected[i]);
    // ASSERT stops at the first failing order, so one fault does not produce 720 reports. The
    // permutation number in the message identifies that order.
    ASSERT_EQ(Rows(list), expected) << "permutation " << permutations;
    ++permutations;
  } while (std::next_permutation(order.begin(), order.end()));

  // Turning sorting on afterwards sorts the rows already there.
  ListBox list;
  // Unsorted rows stay in the order they were added, as the next line shows, before sorting is
  // turned on.
  for (int i : {3, 5, 1, 0, 4, 2}) list.addRow(expected[i]);
  EXPECT_EQ(Rows(list), (QStringList{"b.HTML", expected[5], "A.html", "_x.htm", "Zed.htm", "a.html"}));
  list.setSorted(true);
  EXPECT_EQ(Rows(list), expected);
}

// ---------------------------------------------------------------- CheckBox

TEST_F(ControlsTest, CheckBoxRaisesClickOnEveryChangeOfState) {
  // click() follows only real changes of state, so setting the state it already has raises
  // nothing.
  const struct {
    bool before, set;
    int clicks;
  } cases[] = {{false, true, 1}, {true, false, 1}, {true, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    CheckBox* box = Add<CheckBox>("Alphabetize");
    // The starting state is set before the spy exists, so a change from unchecked to checked here
    // is not counted.
    box->setChecked(c.before);
    QSignalSpy clicks(box, &CheckBox::click);
    // The starting value is the opposite of the target, so a handler that never ran cannot pass
    // the check by chance.
    bool state_seen = !c.set;
    QObject::connect(box, &CheckBox::click, box, [&] { state_seen = box->isChecked(); });
    box->setValue(c.set);
    EXPECT_EQ(clicks.count(), c.clicks) << c.before << " -> " << c.set;
    if (c.clicks) {
      EXPECT_EQ(state_seen, c.set);
    }
    EXPECT_EQ(box->isChecked(), c.set);
    // Qt's own setter follows the same rule.
    box->setChecked(!c.set);
    EXPECT_EQ(clicks.count(), c.clicks + 1);
    delete box;
  }
}

TEST_F(ControlsTest, CheckBoxUserClickAndSpaceRaiseOneClickEach) {
  CheckBox* box = Add<CheckBox>("Alphabetize");
  box->resize(200, 24);
  QSignalSpy clicks(box, &CheckBox::click);
  // The click is aimed six pixels from the left edge, where the indicator is expected to be drawn.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(clicks.count(), 1);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(clicks.count(), 2);
}

// ---------------------------------------------------------------- TextBox

TEST_F(ControlsTest, TextBoxRaisesChangeForTypedAndSetText) {
  TextBox* box = Add<TextBox>();
  QSignalSpy changes(box, &TextBox::change);
  // The first setText is a real change from empty, so it raises one change().
  box->setText("http://");
  EXPECT_EQ(changes.count(), 1);
  box->setText("http://");  // the same text: no change
  EXPECT_EQ(changes.count(), 1);
  box->setFocus();
  box->end(false);
  // Each typed character is its own change, so "ab" adds two and brings the count from 1 to 3. The
  // backspace then adds one more, and emptying the text adds the fifth.
  QTest::keyClicks(box, "ab");
  EXPECT_EQ(box->text(), "http://ab");
  EXPECT_EQ(changes.count(), 3);
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(changes.count(), 4);
  box->setText("");
  EXPECT_EQ(changes.count(), 5);
}

// TextBox lifts the limit to the largest int, so 100000 characters must come back whole. Qt's
// usual limit for a line edit is shorter than that.
TEST_F(ControlsTest, TextBoxHasNoLengthLimit) {
  TextBox* box = Add<TextBox>();
  const QString long_text(100000, QChar('x'));
  box->setText(long_text);
  EXPECT_EQ(box->text(), long_text);
}

// The gotFocus handler runs after Qt's own focus handling. That is why its deselect and caret move
// survive Tab's select-all.
TEST_F(ControlsTest, TextBoxGotFocusLetsTheHandlerPlaceTheCaret) {
  QLineEdit* other = Add<QLineEdit>();
  TextBox* box = Add<TextBox>();
  box->move(0, 40);
  box->setText("http://");
  QObject::connect(box, &TextBox::gotFocus, box, [box] {
    box->deselect();
    box->setCursorPosition(box->text().size());
  });
  QSignalSpy focus(box, &TextBox::gotFocus);
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);  // Tab selects all of a line edit's text
  ASSERT_TRUE(box->hasFocus());
  EXPECT_EQ(focus.count(), 1);
  EXPECT_FALSE(box->hasSelectedText());
  EXPECT_EQ(box->cursorPosition(), 7);
}

// ---------------------------------------------------------------- ComboBox

const QStringList kNaming = {"Hyphenated", "Underscored", "Plain", "Custom"};

// Attaches both spies together, so each combo test counts click() and change() from the same
// moment.
struct ComboSpies {
  explicit ComboSpies(ComboBox* combo) : clicks(combo, &ComboBox::click), changes(combo, &ComboBox::change) {}
  QSignalSpy clicks;
  QSignalSpy changes;
};

// In each case the box starts on row 0 before the spies exist. A set of -1 or 9 (out of range)
// leaves no row selected and an empty text, in both editable and fixed boxes.
TEST_F(ControlsTest, ComboSelectingARowRaisesClickNotChange) {
  const struct {
    bool editable;
    int set;
    int row;
    const char* text;
  } cases[] = {
      {true, 1, 1, "Underscored"}, {true, -1, -1, ""}, {true, 9, -1, ""},
      {false, 2, 2, "Plain"},      {false, -1, -1, ""},
  };
  for (const auto& c : cases) {
    ComboBox* combo = Add<ComboBox>(c.editable);
    combo->addItems(kNaming);
    combo->setSelectedRow(0);
    ComboSpies spies(combo);
    combo->setSelectedRow(c.set);
    EXPECT_EQ(spies.clicks.count(), 1) << c.editable << " " << c.set;
    EXPECT_EQ(spies.changes.count(), 0) << c.editable << " " << c.set;
    EXPECT_EQ(combo->selectedRow(), c.row) << c.editable << " " << c.set;
    EXPECT_EQ(combo->text(), c.text) << c.editable << " " << c.set;
    delete combo;
  }
}

// Fixed boxes ignore text that is not a caption, so "Article" leaves row 0 and its caption in
// place. Setting an editable box to the text it already shows raises no change().
TEST_F(ControlsTest, ComboSettingTheText) {
  const struct {
    bool editable;
    const char* text;
    int clicks, changes, row;
    const char* shown;
  } cases[] = {
      // Editable: a change, and no row selected even for a row's caption.
      {true, "Article", 0, 1, -1, "Article"},
      {true, "Plain", 0, 1, -1, "Plain"},
      {true, "Hyphenated", 0, 0, -1, "Hyphenated"},  // the text shown already
      {true, "", 0, 1, -1, ""},
      // Fixed: a caption selects its row; any other text does nothing.
      {false, "Plain", 1, 0, 2, "Plain"},
      {false, "Article", 0, 0, 0, "Hyphenated"},
  };
  for (const auto& c : cases) {
    ComboBox* combo = Add<ComboBox>(c.editable);
    combo->addItems(kNaming);
    combo->setSelectedRow(0);
    ComboSpies spies(combo);
    combo->setText(c.text);
    EXPECT_EQ(spies.clicks.count(), c.clicks) << c.editable << " " << c.text;
    EXPECT_EQ(spies.changes.count(), c.changes) << c.editable << " " << c.text;
    EXPECT_EQ(combo->selectedRow(), c.row) << c.editable << " " << c.text;
    EXPECT_EQ(combo->text(), c.shown) << c.editable << " " << c.text;
    delete combo;
  }
}

// Spies are attached before the rows are added, to prove that filling an empty box raises nothing
// and selects nothing.
TEST_F(ControlsTest, ComboAddingRowsKeepsTextAndSelection) {
  for (bool editable : {true, false}) {
    ComboBox* combo = Add<ComboBox>(editable);
    ComboSpies spies(combo);
    combo->addItems(kNaming);
    EXPECT_EQ(combo->selectedRow(), -1) << editable;
    EXPECT_EQ(combo->text(), "") << editable;
    combo->setSelectedRow(1);
    combo->insertItem(0, "First");
    // A fixed box reports Qt's current index, which the insertion handler shifted from 1 to 2. An
    // editable box reports its own stored row, which the insertion does not adjust.
    EXPECT_EQ(combo->selectedRow(), editable ? 1 : 2) << editable;  // fixed: the row moved
    EXPECT_EQ(combo->text(), "Underscored") << editable;
    EXPECT_EQ(spies.changes.count(), 0) << editable;
    // The only click() comes from setSelectedRow(1). The insertions add none.
    EXPECT_EQ(spies.clicks.count(), 1) << editable;  // only the setSelectedRow
    delete combo;
  }
}

// The editable box starts on row 1 ("Underscored"). The other line edit gives the focus somewhere
// to go, so that leaving the box can be tested.
TEST_F(ControlsTest, EditableComboTypedTextStaysTypedText) {
  ComboBox* combo = Add<ComboBox>(true);
  combo->addItems(kNaming);
  combo->setSelectedRow(1);
  QLineEdit* other = Add<QLineEdit>();
  other->move(0, 60);
  ComboSpies spies(combo);

  combo->setFocus();
  // Selecting all makes the first typed key replace the whole text. Typing "Plain" then raises
  // five changes, one per letter.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "Plain");  // a row's caption, typed
  EXPECT_EQ(spies.changes.count(), 5);
  EXPECT_EQ(combo->selectedRow(), -1);
  EXPECT_EQ(combo->text(), "Plain");
  // Neither Return nor leaving the box turns the text into a pick or a row.
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  other->setFocus();
  EXPECT_EQ(combo->selectedRow(), -1);
  EXPECT_EQ(combo->text(), "Plain");
  // Still four rows, so the typed text was not inserted.
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(spies.clicks.count(), 0);
}

// Picks a row the way the user does, in each of the ways the combo offers.
enum class Pick { kPopupMouse, kPopupKeys, kClosedKeys };

// The caller must pass a row that exists. The closed-box path steps from Qt's current index, so
// the caller must also know which row is current before picking.
void UserPicks(ComboBox* combo, int row, Pick how) {
  combo->setFocus();
  if (how == Pick::kClosedKeys) {
    // Up/Down on the closed box step through the rows.
    const int from = combo->currentIndex();
    // Only one of the two loops runs, depending on whether the target row is below or above the
    // current one.
    for (int i = from; i < row; ++i) QTest::keyClick(combo, Qt::Key_Down);
    for (int i = from; i > row; --i) QTest::keyClick(combo, Qt::Key_Up);
    return;
  }
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // Clicks or keys sent before the popup window is exposed would not reach the view.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  if (how == Pick::kPopupMouse) {
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    // The pointer moves first so the popup sees a hover on the row before the press, as it would
    // from a real mouse.
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  } else {
    // The key path starts from row 0, so that exactly `row` presses of Down reach the target.
    view->setCurrentIndex(view->model()->index(0, 0));
    for (int i = 0; i < row; ++i) QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
  }
  // The popup may close after the event that chose the row, so the check waits until it is hidden.
  QTRY_VERIFY(!view->isVisible());
}

TEST_F(ControlsTest, ComboUserPickRaisesClickNotChange) {
  for (bool editable : {true, false}) {
    for (Pick how : {Pick::kPopupMouse, Pick::kPopupKeys, Pick::kClosedKeys}) {
      SCOPED_TRACE(testing::Message() << "editable " << editable << " pick " << int(how));
      ComboBox* combo = Add<ComboBox>(editable);
      combo->addItems(kNaming);
      // The box starts on row 1, so picking row 2 with the closed box takes one Down. For the
      // editable box, setText clears the stored row but Qt's current index stays 1.
      combo->setSelectedRow(1);  // one step from the row picked
      if (editable) combo->setText("typed");
      ComboSpies spies(combo);
      int row_seen = -2;
      QObject::connect(combo, &ComboBox::click, combo, [&] { row_seen = combo->selectedRow(); });
      UserPicks(combo, 2, how);
      EXPECT_EQ(spies.clicks.count(), 1);
      EXPECT_EQ(spies.changes.count(), 0);
      // The handler must already see row 2 while click() is being raised.
      EXPECT_EQ(row_seen, 2);
      EXPECT_EQ(combo->selectedRow(), 2);
      EXPECT_EQ(combo->text(), "Plain");
      delete combo;
    }
  }
}

// The handler runs inside click(). Its setText("") raises change() and clears the stored row, so
// each way of picking ends with one click, one change, no row and an empty text.
TEST_F(ControlsTest, ComboClickHandlerMayEmptyTheText) {
  // The naming combo's rule: picking the custom row empties the text, which
  // leaves no row selected.
  for (bool by_user : {false, true}) {
    ComboBox* combo = Add<ComboBox>(true);
    combo->addItems(kNaming);
    combo->setSelectedRow(0);
    QObject::connect(combo, &ComboBox::click, combo, [combo] {
      if (combo->selectedRow() == 3) combo->setText("");
    });
    ComboSpies spies(combo);
    if (by_user)
      UserPicks(combo, 3, Pick::kPopupMouse);
    else
      combo->setSelectedRow(3);
    EXPECT_EQ(combo->text(), "") << by_user;
    EXPECT_EQ(combo->selectedRow(), -1) << by_user;
    EXPECT_EQ(spies.clicks.count(), 1) << by_user;
    EXPECT_EQ(spies.changes.count(), 1) << by_user;
    delete combo;
  }
}

}  // namespace
}  // namespace bm
