#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "template_windows/template_editor.h"
#include "template_windows/template_kind_widgets.h"
#include "library/template_library.h"
#include "tests/main_window_fixture.h"
#include "window_services/color_button.h"
#include "window_services/controls.h"
#include "window_services/text_codec.h"
#include "workspace/file_helpers.h"
#include "workspace/startup.h"

namespace bm {
namespace {

const QString kCaption = "Brindlemark v 1.2  --  New Project";

class FrmMainTest : public testing::MainWindowTest {
 protected:
  ListBox* List(TemplateKind kind) const { return Find<ListBox>(Info(kind).list.data()); }
  QPushButton* Button(std::string_view name) const {
    return Find<QPushButton>(std::string(name).c_str());
  }
  QAction* Action(const char* name) const { return Find<QAction>(name); }

  static QStringList Rows(const ListBox* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }

  // The one editor that is open, or null with a failure.
  static TemplateEditor* OnlyEditor() {
    const std::vector<TemplateEditor*> editors = Editors();
    EXPECT_EQ(editors.size(), 1u);
    return editors.size() == 1 ? editors.front() : nullptr;
  }

  // Whether an editor offers an Insert submenu.
  static bool Offers(const TemplateEditor* editor, const char* submenu) {
    const QMenu* menu = editor->findChild<QMenu*>(submenu);
    EXPECT_NE(menu, nullptr) << submenu;
    return menu && menu->menuAction()->isVisible() && menu->menuAction()->isEnabled();
  }

  void ClickRow(ListBox* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }

  void DoubleClickRow(ListBox* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

constexpr TemplateKind kKinds[] = {TemplateKind::kArticle, TemplateKind::kIndex};

// ---------------------------------------------------------------------------
// Template lists

TEST_F(FrmMainTest, ListsAreSortedWithoutRegardToCaseAndShowOnlyTemplates) {
  for (const char* name : {"zebra.html", "Apple.HTM", "mango.HTML", "banana.htm"})
    WriteTemplate(TemplateKind::kArticle, name);
  WriteTemplate(TemplateKind::kArticle, "readme.txt");
  WriteTemplate(TemplateKind::kArticle, "nested/inner.html");
  dir_.MakeDir("ArticleTemplates/folder.html");
  WriteTemplate(TemplateKind::kIndex, "Index.html");

  Open();
  EXPECT_EQ(Rows(List(TemplateKind::kArticle)),
            (QStringList{"Apple.HTM", "banana.htm", "mango.HTML", "zebra.html"}));
  EXPECT_EQ(Rows(List(TemplateKind::kIndex)), QStringList{"Index.html"});
}

TEST_F(FrmMainTest, EditAndDeleteFollowTheSelection) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  MainWindow& window = Open();

  // Loading selected the first row of the list that has rows.
  ListBox* articles = List(TemplateKind::kArticle);
  EXPECT_EQ(articles->selectedPosition(), 0);
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  EXPECT_TRUE(Button("cmdDeleteArticle")->isEnabled());
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), -1);
  EXPECT_FALSE(Button("cmdEditIndex")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteIndex")->isEnabled());
  EXPECT_TRUE(Button("cmdNewIndex")->isEnabled());

  // A user's click marks the project changed.
  ClickRow(articles, 1);
  EXPECT_EQ(articles->selectedPosition(), 1);
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
  EXPECT_EQ(window.windowTitle(), kCaption + "*");

  // The program clearing the selection disables both buttons.
  articles->setSelectedPosition(-1);
  EXPECT_FALSE(Button("cmdEditArticle")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteArticle")->isEnabled());

  // Refilling leaves nothing selected, disables both, and is not a change.
  articles->setSelectedPosition(0);
  window.bProjectDirty = false;
  window.UpdateCaption();
  window.PopulateTemplates();
  EXPECT_EQ(articles->selectedPosition(), -1);
  EXPECT_EQ(Rows(articles), (QStringList{"a.html", "b.html"}));
  EXPECT_FALSE(Button("cmdEditArticle")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteArticle")->isEnabled());
  EXPECT_FALSE(window.bProjectDirty);
  EXPECT_EQ(window.windowTitle(), kCaption);
}

// ---------------------------------------------------------------------------
// New

TEST_F(FrmMainTest, NewOpensAnEditorNamedAsTyped) {
  WriteTemplate(TemplateKind::kArticle, "Existing.html", "<p>old</p>");
  WriteTemplate(TemplateKind::kIndex, "Existing.html", "<ul>old</ul>");
  const struct {
    const char* typed;
    const char* caption_name;
    const char* file;  // inside the kind's folder
    bool exists;
  } cases[] = {
      {"plain", "plain.html", "plain.html", false},
      {"page.htm", "page.htm", "page.htm", false},
      {"notes.txt", "notes.txt", "notes.txt", false},
      {"   ", "   .html", "   .html", false},
      {"Existing.html", "Existing.html", "Existing.html", true},
      {"existing.HTML", "existing.HTML", "Existing.html", true},  // the same file in another case
      {"EXISTING", "EXISTING.html", "Existing.html", true},
  };
  Open();
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(info.list) + ": " + c.typed);
      ws_.messages.clear();
      ws_.AnswerTemplateName(c.typed);
      if (c.exists) ws_.AnswerMessage(MessageButton::kOk);
      Button(info.new_button)->click();

      TemplateEditor* editor = OnlyEditor();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->kind(), kind);
      EXPECT_EQ(editor->windowTitle(),
                QString::fromLatin1(info.editor_caption.data()) + c.caption_name);
      EXPECT_EQ(editor->fileName,
                c.exists ? ResolvePath(workspace_.fs(), TemplateFolder(kind) + c.file)
                         : TemplatePath(workspace_, kind, c.file));
      EXPECT_FALSE(editor->bDirty);
      EXPECT_FALSE(Offers(editor, info.hidden_submenu.data()));
      if (c.exists) {
        ASSERT_EQ(ws_.messages.size(), 1u);
        EXPECT_EQ(ws_.messages[0].text, "That file already exists, click OK to open it.");
        EXPECT_EQ(ws_.messages[0].title, "File Exists!");
        EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
        EXPECT_EQ(ws_.messages[0].buttons, MessageButtons::kOk);
        EXPECT_EQ(editor->text(), kind == TemplateKind::kArticle ? "<p>old</p>" : "<ul>old</ul>");
      } else {
        EXPECT_TRUE(ws_.messages.empty());
        EXPECT_EQ(editor->text(), "");
      }
      editor->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // New writes nothing.
  EXPECT_FALSE(dir_.Exists("ArticleTemplates/plain.html"));
  EXPECT_EQ(ws_.templateNameQuestions, 2 * static_cast<int>(std::size(cases)));
}

TEST_F(FrmMainTest, NewWithoutANameOrWithARefusedNameOpensNothing) {
  const struct {
    QString typed;
    bool refused;
  } cases[] = {
      {"", false},  // Cancel, the close box, or Create with nothing typed
      {"../escape", true},
      {"sub/page.html", true},
      {"back\\slash", true},
      {".", true},
      {"..", true},
      {QString("nul") + QChar(0) + "x", true},
  };
  MainWindow& window = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    ws_.messages.clear();
    ws_.AnswerTemplateName(c.typed);
    if (c.refused) ws_.AnswerMessage(MessageButton::kOk);
    Button("cmdNewArticle")->click();
    EXPECT_TRUE(Editors().empty());
    if (c.refused) {
      ASSERT_EQ(ws_.messages.size(), 1u);
      EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
      EXPECT_TRUE(ws_.messages[0].text.contains(c.typed)) << ws_.messages[0].text.toStdString();
    } else {
      EXPECT_TRUE(ws_.messages.empty());
    }
  }
  EXPECT_FALSE(dir_.Exists("escape.html"));
  EXPECT_FALSE(window.bProjectDirty);
}

TEST_F(FrmMainTest, NewTemplatesFirstSaveRefillsBothListsAndClearsBothSelections) {
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kIndex, "index.html");
  Open();
  ASSERT_EQ(List(TemplateKind::kArticle)->selectedPosition(), 0);
  ASSERT_EQ(List(TemplateKind::kIndex)->selectedPosition(), 0);

  ws_.AnswerTemplateName("a");
  Button("cmdNewArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), QStringList{"b.html"});  // not before its save
  ASSERT_TRUE(editor->Save());

  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), (QStringList{"a.html", "b.html"}));
  for (TemplateKind kind : kKinds) {
    EXPECT_EQ(List(kind)->selectedPosition(), -1);
    EXPECT_FALSE(Button(Info(kind).edit_button)->isEnabled());
    EXPECT_FALSE(Button(Info(kind).delete_button)->isEnabled());
  }
}

// ---------------------------------------------------------------------------
// Edit and double-click

TEST_F(FrmMainTest, EditAndDoubleClickOpenTheSelectedTemplate) {
  for (TemplateKind kind : kKinds) {
    WriteTemplate(kind, "first.html", "one");
    WriteTemplate(kind, "Second.htm", "two");
  }
  Open();
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (bool by_double_click : {false, true}) {
      SCOPED_TRACE(std::string(info.list) + (by_double_click ? " double-click" : " Edit"));
      ListBox* list = List(kind);
      if (by_double_click) {
        DoubleClickRow(list, 1);
      } else {
        ClickRow(list, 1);
        Button(info.edit_button)->click();
      }
      TemplateEditor* editor = OnlyEditor();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->kind(), kind);
      EXPECT_EQ(editor->fileName, TemplatePath(workspace_, kind, "Second.htm"));
      EXPECT_EQ(editor->text(), "two");
      EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(info.editor_caption.data()) + "Second.htm");
      EXPECT_FALSE(editor->bDirty);
      EXPECT_FALSE(Offers(editor, info.hidden_submenu.data()));
      EXPECT_TRUE(Offers(editor, kind == TemplateKind::kArticle ? "mnuAV" : "mnuIV"));
      editor->close();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(FrmMainTest, DoubleClickWithoutASelectionOpensNothing) {
  WriteTemplate(TemplateKind::kIndex, "only.html");
  Open();
  ListBox* list = List(TemplateKind::kIndex);
  list->setSelectedPosition(-1);
  // A double-click on empty space below the rows selects nothing.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     QPoint(5, list->viewport()->height() - 3));
  EXPECT_EQ(list->selectedPosition(), -1);
  EXPECT_TRUE(Editors().empty());
}

TEST_F(FrmMainTest, EditOfAVanishedTemplateSaysSoAndOpensNoEditor) {
  WriteTemplate(TemplateKind::kArticle, "gone.html");
  Open();
  std::filesystem::remove(TemplateFolder(TemplateKind::kArticle) + "gone.html");
  ws_.AnswerMessage(MessageButton::kOk);
  Button("cmdEditArticle")->click();
  EXPECT_TRUE(Editors().empty());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[0].text.contains("gone.html")) << ws_.messages[0].text.toStdString();
}

// ---------------------------------------------------------------------------
// Delete

TEST_F(FrmMainTest, DeleteAsksAndDeletesOnlyOnYes) {
  const struct {
    MessageButton answer;
    bool deleted;
  } cases[] = {
      {MessageButton::kNo, false},
      {MessageButton::kCancel, false},
      {MessageButton::kYes, true},
  };
  for (TemplateKind kind : kKinds) {
    const TemplateKindInfo& info = Info(kind);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(info.list) + " answer " + std::to_string(static_cast<int>(c.answer)));
      for (TemplateKind k : kKinds) {
        WriteTemplate(k, "keep.html");
        WriteTemplate(k, "victim.html");
      }
      Open();
      ws_.messages.clear();
      ListBox* list = List(kind);
      list->setSelectedPosition(1);  // victim.html
      ws_.AnswerMessage(c.answer);
      Button(info.delete_button)->click();

      ASSERT_EQ(ws_.messages.size(), 1u);
      const MessageRequest& question = ws_.messages[0];
      EXPECT_EQ(question.text, "Are you sure you want to delete this template?");
      EXPECT_EQ(question.title, QString::fromLatin1(info.delete_title.data()));
      EXPECT_EQ(question.icon, MessageIcon::kQuestion);
      EXPECT_EQ(question.buttons, MessageButtons::kYesNoCancel);
      EXPECT_EQ(question.defaultButton, MessageButton::kNo);

      EXPECT_EQ(FileExists(workspace_.fs(), TemplatePath(workspace_, kind, "victim.html")), !c.deleted);
      for (TemplateKind k : kKinds) EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, k, "keep.html")));
      const TemplateKind other =
          kind == TemplateKind::kArticle ? TemplateKind::kIndex : TemplateKind::kArticle;
      EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, other, "victim.html")));
      if (c.deleted) {
        EXPECT_EQ(Rows(list), QStringList{"keep.html"});
        for (TemplateKind k : kKinds) {
          EXPECT_EQ(List(k)->selectedPosition(), -1);
          EXPECT_FALSE(Button(Info(k).edit_button)->isEnabled());
        }
      } else {
        EXPECT_EQ(list->selectedPosition(), 1);
        EXPECT_TRUE(Button(info.delete_button)->isEnabled());
      }
    }
  }
}

TEST_F(FrmMainTest, DeletingTheOnlyTemplateLeavesAnEmptyList) {
  WriteTemplate(TemplateKind::kIndex, "only.html");
  Open();
  ws_.AnswerMessage(MessageButton::kYes);
  Button("cmdDeleteIndex")->click();
  EXPECT_EQ(List(TemplateKind::kIndex)->count(), 0);
  EXPECT_FALSE(Button("cmdEditIndex")->isEnabled());
  EXPECT_FALSE(Button("cmdDeleteIndex")->isEnabled());
}

TEST_F(FrmMainTest, AFailedDeleteRefillsTheListsAndSaysWhy) {
  UseMemory();
  WriteTemplate(TemplateKind::kArticle, "stuck.html");
  WriteTemplate(TemplateKind::kIndex, "index.html");
  Open();
  memory_.FailOn(MemoryFileSystem::Op::kRemove, TemplateFolder(TemplateKind::kArticle) + "stuck.html",
                 "Permission denied");
  ws_.AnswerMessage(MessageButton::kYes);
  ws_.AnswerMessage(MessageButton::kOk);
  Button("cmdDeleteArticle")->click();

  EXPECT_EQ(Rows(List(TemplateKind::kArticle)), QStringList{"stuck.html"});
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedPosition(), -1);
  EXPECT_EQ(List(TemplateKind::kIndex)->selectedPosition(), -1);
  ASSERT_EQ(ws_.messages.size(), 2u);
  EXPECT_EQ(ws_.messages[1].icon, MessageIcon::kCritical);
  EXPECT_TRUE(ws_.messages[1].text.contains("stuck.html"));
  EXPECT_TRUE(ws_.messages[1].text.contains("Permission denied"));
}


// ---------------------------------------------------------------------------
// The window

TEST_F(FrmMainTest, EveryControlStandsWhereTheLayoutPutsIt) {
  const struct {
    const char* name;
    const char* parent;  // the frame that holds it, or "client"
    int left, top, width, height;  // twips
    const char* caption;
  } cases[] = {
      {"Line1", "client", 0, 0, 9480, -1, nullptr},
      {"Frame1", "client", 120, 120, 4575, 2775, "Article Template"},
      {"lstArticles", "Frame1", 120, 240, 4335, 1815, nullptr},
      {"cmdNewArticle", "Frame1", 120, 2220, 1335, 375, "&New"},
      {"cmdEditArticle", "Frame1", 1620, 2220, 1335, 375, "&Edit"},
      {"cmdDeleteArticle", "Frame1", 3120, 2220, 1335, 375, "&Delete"},
      {"Frame2", "client", 4800, 120, 4575, 2775, "Index Template"},
      {"lstIndex", "Frame2", 120, 240, 4335, 1815, nullptr},
      {"cmdNewIndex", "Frame2", 120, 2220, 1335, 375, "&New"},
      {"cmdEditIndex", "Frame2", 1620, 2220, 1335, 375, "&Edit"},
      {"cmdDeleteIndex", "Frame2", 3120, 2220, 1335, 375, "&Delete"},
      {"Frame3", "client", 120, 3000, 7215, 975, "Input Directory"},
      {"lblInput", "Frame3", 240, 270, 4695, 495, nullptr},
      {"cmdOpenInput", "Frame3", 5040, 165, 975, 735, "Open"},
      {"cmdBroweInput", "Frame3", 6120, 165, 975, 735, "Browse"},
      {"Frame4", "client", 120, 4080, 7215, 975, "Output Directory"},
      {"lblOutput", "Frame4", 240, 270, 4695, 495, nullptr},
      {"cmdOpenOutput", "Frame4", 5040, 165, 975, 735, "Open"},
      {"cmdBrowseOutput", "Frame4", 6120, 165, 975, 735, "Browse"},
      {"Frame5", "client", 120, 5160, 7215, 1815, "Other Options"},
      // The first row of the options is spread out (OptionsRowNothingTouches);
      // the labels below stand level with their fields.
      {"cbColor", "Frame5", 6360, 210, 735, 255, nullptr},
      {"Label3", "Frame5", 240, 570, 1455, 285, "Home Page URL:"},
      {"txtHomePage", "Frame5", 1680, 570, 5415, 285, nullptr},
      {"Label4", "Frame5", 240, 960, 1455, 315, "Output Filename:"},
      {"cmbOutputName", "Frame5", 1680, 960, 5415, 315, nullptr},
      {"Label5", "Frame5", 240, 1320, 1455, 315, "Snippet Length:"},
      {"cmbSnippet", "Frame5", 1680, 1320, 5415, 315, nullptr},
      {"cmdStart", "client", 7440, 3825, 1935, 855, "Create Articles && Index"},
      {"cmdExit", "client", 7440, 4920, 1935, 855, "E&xit Program"},
  };
  MainWindow& window = Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QWidget* widget = Find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
    const QRect g = widget->geometry();
    EXPECT_EQ(g.x(), c.left / 15);
    EXPECT_EQ(g.y(), c.top / 15);
    EXPECT_EQ(g.width(), c.width / 15);
    if (c.height >= 0) {
      EXPECT_EQ(g.height(), c.height / 15);
    }
    if (!c.caption) continue;
    if (auto* frame = qobject_cast<const QGroupBox*>(widget))
      EXPECT_EQ(frame->title(), c.caption);
    else if (auto* label = qobject_cast<const QLabel*>(widget))
      EXPECT_EQ(label->text(), c.caption);
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
      EXPECT_EQ(button->text(), c.caption);
    else
      ADD_FAILURE() << "no caption to check";
  }

  // The client area holds every frame with a margin below the lowest one;
  // the border is fixed and there is no maximise box.
  const QWidget* client = Find<QWidget>("client");
  EXPECT_EQ(client->width(), 632);
  EXPECT_GE(client->height(), (5160 + 1815 + 120) / 15);
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  // The lists are sorted lists; the snippet box offers its rows only.
  EXPECT_FALSE(Find<ComboBox>("cmbSnippet")->isEditable());
  EXPECT_TRUE(Find<ComboBox>("cmbExtension")->isEditable());
  EXPECT_TRUE(Find<ComboBox>("cmbOutputName")->isEditable());
}

// In the first row of "Other Options" nothing touches: each caption has
// the room it needs, with a gap before the next control, at whatever font
// size the window settled on; every caption is level with its field, so
// their texts share a baseline.
TEST_F(FrmMainTest, OptionsRowNothingTouches) {
  Open();
  const char* row[] = {"chkAlphabeticIndex", "Label2", "cmbExtension", "Label1", "cbColor"};
  const QWidget* frame = Find<QWidget>("Frame5");
  int previous_right = -1;
  for (const char* name : row) {
    SCOPED_TRACE(name);
    const QWidget* widget = Find<QWidget>(name);
    EXPECT_GE(widget->x(), previous_right + 4) << "a gap before it";
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget)) {
      EXPECT_GE(widget->width(), widget->sizeHint().width()) << "the whole caption shows";
    }
    EXPECT_LE(widget->geometry().right(), frame->width());
    previous_right = widget->geometry().right();
  }
  EXPECT_EQ(Find<QWidget>("chkAlphabeticIndex")->x(), 240 / 15);
  const struct {
    const char* caption;
    const char* field;
  } pairs[] = {{"chkAlphabeticIndex", "cmbExtension"}, {"Label2", "cmbExtension"},
               {"Label1", "cmbExtension"},             {"Label3", "txtHomePage"},
               {"Label4", "cmbOutputName"},            {"Label5", "cmbSnippet"}};
  for (const auto& p : pairs) {
    const QWidget* caption = Find<QWidget>(p.caption);
    const QWidget* field = Find<QWidget>(p.field);
    EXPECT_EQ(caption->y(), field->y()) << p.caption;
    EXPECT_EQ(caption->height(), field->height()) << p.caption;
    if (auto* label = qobject_cast<const QLabel*>(caption)) {
      EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << p.caption;
    }
  }
}

TEST_F(FrmMainTest, CaptionsFitTheirControls) {
  Open();
  int checked = 0;
  for (QWidget* widget : Find<QWidget>("client")->findChildren<QWidget*>()) {
    QString caption;
    int extra = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->objectName().startsWith("lbl")) continue;  // folder paths wrap
      caption = label->text();
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      caption = box->text();
      extra = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      caption = button->text();
    } else {
      continue;
    }
    caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
    const int needed = widget->fontMetrics().horizontalAdvance(caption) + extra;
    EXPECT_LE(needed, widget->width()) << widget->objectName().toStdString() << ": "
                                       << caption.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 15);  // the labels, the box and the buttons were all looked at
}

TEST_F(FrmMainTest, MenusCarryTheirCaptionsAndShortcuts) {
  const struct {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
  } cases[] = {
      {"mnuFile", "&File", {}},
      {"mnuNew", "&New", QKeySequence("Ctrl+N")},
      {"mnuSave", "&Save", QKeySequence("Ctrl+S")},
      {"mnuOpen", "&Open", QKeySequence("Ctrl+O")},
      {"mnuExit", "E&xit", QKeySequence("Ctrl+F4")},
      {"mnuOutput", "&Output", {}},
      {"mnuAlphabetize", "Alphabetize Results", {}},
      {"mnuLS", "Line Spacing", {}},
      {"mnuNoSpace", "&No Spaces", {}},
      {"mnuSingleSpaced", "&Single Spaced", {}},
      // Beyond those: Save As and the recent projects before the exit item,
      // and View Site, with shortcuts no other item has.
      {"mnuSaveAs", "Save &As...", QKeySequence("Ctrl+Shift+S")},
      {"mnuRecent", "&Recent Projects", {}},
      {"mnuViewSite", "&View Site", QKeySequence("Ctrl+B")},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QAction* action = Action(c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.caption);
    EXPECT_EQ(action->shortcut(), c.shortcut);
  }
  EXPECT_TRUE(Action("mnus1")->isSeparator());
  const QList<QAction*> file = Find<QMenu>("mnuFile")->actions();
  ASSERT_EQ(file.size(), 7);
  EXPECT_EQ(file[0], Action("mnuNew"));
  EXPECT_EQ(file[1], Action("mnuSave"));
  EXPECT_EQ(file[2], Action("mnuOpen"));
  EXPECT_EQ(file[3], Action("mnuSaveAs"));
  EXPECT_EQ(file[4], Action("mnuRecent"));
  EXPECT_EQ(file[5], Action("mnus1"));
  EXPECT_EQ(file[6], Action("mnuExit"));
  EXPECT_EQ(Find<QMenu>("mnuLS")->actions(),
            (QList<QAction*>{Action("mnuNoSpace"), Action("mnuSingleSpaced")}));
}

TEST_F(FrmMainTest, FirstStartShowsANewUnchangedProject) {
  WriteTemplate(TemplateKind::kArticle, "b.html");
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kIndex, "i.html");
  MainWindow& window = Open();

  EXPECT_EQ(window.windowTitle(), kCaption);
  EXPECT_EQ(window.projectPath, "New Project");
  EXPECT_FALSE(window.bProjectDirty);
  for (TemplateKind kind : kKinds) {
    EXPECT_EQ(List(kind)->selectedPosition(), 0);
    EXPECT_TRUE(Button(Info(kind).new_button)->isEnabled());
    EXPECT_TRUE(Button(Info(kind).edit_button)->isEnabled());
    EXPECT_TRUE(Button(Info(kind).delete_button)->isEnabled());
  }
  EXPECT_EQ(List(TemplateKind::kArticle)->selectedText(), "a.html");

  const ComboBox* naming = Find<ComboBox>("cmbOutputName");
  EXPECT_EQ(naming->text(), "Hyphenated (sample-keyword.html)");
  EXPECT_EQ(naming->selectedRow(), 0);
  EXPECT_EQ(naming->count(), 4);
  const ComboBox* snippet = Find<ComboBox>("cmbSnippet");
  EXPECT_EQ(snippet->text(), "No Snippets");
  EXPECT_EQ(snippet->selectedRow(), 0);
  EXPECT_EQ(snippet->count(), 10);
  EXPECT_EQ(snippet->itemText(9), "900 Characters");
  const ComboBox* extension = Find<ComboBox>("cmbExtension");
  EXPECT_EQ(extension->text(), "html");
  EXPECT_EQ(extension->count(), 4);
  EXPECT_EQ(extension->itemText(3), "php");

  EXPECT_EQ(Find<QLabel>("lblInput")->text(), FromLocalPath(workspace_.app_folder() + "input"));
  EXPECT_EQ(Find<QLabel>("lblOutput")->text(), FromLocalPath(workspace_.app_folder() + "output"));
  EXPECT_TRUE(Action("mnuNoSpace")->isChecked());
  EXPECT_FALSE(Action("mnuSingleSpaced")->isChecked());
  EXPECT_FALSE(Find<CheckBox>("chkAlphabeticIndex")->isChecked());
  EXPECT_FALSE(Action("mnuAlphabetize")->isChecked());
  EXPECT_EQ(Find<ColorButton>("cbColor")->color(), 16777215);
  EXPECT_EQ(Find<QLineEdit>("txtHomePage")->text(), "http://");

  EXPECT_EQ(window.CurrentSettings(), NewProjectSettings(workspace_.app_folder(), 2, 1, 0));
}

TEST_F(FrmMainTest, FirstStartWithoutTemplatesSelectsNothing) {
  MainWindow& window = Open();
  EXPECT_EQ(window.windowTitle(), kCaption);
  for (TemplateKind kind : kKinds) {
    EXPECT_EQ(List(kind)->selectedPosition(), -1);
    EXPECT_FALSE(Button(Info(kind).edit_button)->isEnabled());
    EXPECT_FALSE(Button(Info(kind).delete_button)->isEnabled());
  }
  EXPECT_EQ(window.CurrentSettings(), NewProjectSettings(workspace_.app_folder(), 0, 0, 0));
}

TEST_F(FrmMainTest, CaptionNamesTheProjectFile) {
  const struct {
    const char* path;
    bool dirty;
    const char* caption;
  } cases[] = {
      {"New Project", false, "Brindlemark v 1.2  --  New Project"},
      {"New Project", true, "Brindlemark v 1.2  --  New Project*"},
      {"/home/me/Sites/cats.bkx", false, "Brindlemark v 1.2  --  cats.bkx"},
      {"/home/me/Sites/cats.bkx", true, "Brindlemark v 1.2  --  cats.bkx*"},
  };
  MainWindow& window = Open();
  for (const auto& c : cases) {
    window.projectPath = c.path;
    window.bProjectDirty = c.dirty;
    window.UpdateCaption();
    EXPECT_EQ(window.windowTitle(), c.caption);
  }
  window.bProjectDirty = false;
  window.MarkProjectChanged();
  EXPECT_TRUE(window.bProjectDirty);
  EXPECT_EQ(window.windowTitle(), "Brindlemark v 1.2  --  cats.bkx*");
}

TEST_F(FrmMainTest, TypingInTheExtensionOrHomePageMarksTheCaption) {
  for (const char* name : {"cmbExtension", "txtHomePage"}) {
    SCOPED_TRACE(name);
    MainWindow& window = Open();
    QWidget* box = Find<QWidget>(name);
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (!edit) edit = Find<ComboBox>(name)->lineEdit();
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_TRUE(window.bProjectDirty);
    EXPECT_EQ(window.windowTitle(), kCaption + "*");
  }
  // What was typed is what the run gets, through the 8-bit code page.
  Find<ComboBox>("cmbExtension")->setText(QString::fromUtf8("ph\u00e9"));
  Find<QLineEdit>("txtHomePage")->setText(QString::fromUtf8("http://caf\u00e9.example/\u20ac"));
  const ProjectSettings s = window_->CurrentSettings();
  EXPECT_EQ(s.fileExtension, "ph\xe9");
  EXPECT_EQ(s.homePageUrl, "http://caf\xe9.example/\x80");
}

TEST_F(FrmMainTest, PickingAnExtensionRowMarksTheProject) {
  MainWindow& window = Open();
  ComboBox* extension = Find<ComboBox>("cmbExtension");
  extension->setFocus();
  extension->setCurrentIndex(0);
  QTest::keyClick(extension, Qt::Key_Down);  // the user picks "htm"
  EXPECT_EQ(extension->text(), "htm");
  EXPECT_EQ(window.windowTitle(), kCaption + "*");
  EXPECT_EQ(window.CurrentSettings().fileExtension, "htm");
}

TEST_F(FrmMainTest, TypingANamingPrefixSetsTheFlagWithoutTheStar) {
  MainWindow& window = Open();
  ComboBox* naming = Find<ComboBox>("cmbOutputName");
  naming->lineEdit()->selectAll();
  QTest::keyClicks(naming->lineEdit(), "Page");
  EXPECT_TRUE(window.bProjectDirty);
  EXPECT_EQ(window.windowTitle(), kCaption);
  EXPECT_EQ(window.CurrentSettings().outputNaming, TypeOutputNaming("Page"));
  // Closing asks all the same; dismissing the question keeps the window.
  ws_.AnswerMessage(MessageButton::kCancel);
  EXPECT_FALSE(window.close());
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Save Changes?");
  // The next rebuild of the caption shows it.
  window.UpdateCaption();
  EXPECT_EQ(window.windowTitle(), kCaption + "*");
}

TEST_F(FrmMainTest, NamingRows) {
  const struct {
    int row;
    const char* text;
    std::int16_t position;
    bool star;  // the caption shows the change at once
  } cases[] = {
      {1, "Underscored (sample_keyword.html)", 1, true},
      {2, "Joined (samplekeyword.html)", 2, true},
      {0, "Hyphenated (sample-keyword.html)", 0, true},
      {3, "", -1, false},  // the custom row empties the text for a prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    for (bool by_program : {false, true}) {
      MainWindow& window = Open();
      ComboBox* naming = Find<ComboBox>("cmbOutputName");
      if (by_program) {
        naming->setSelectedRow(c.row);
      } else {
        // The user moves through the rows with the keyboard.
        naming->setFocus();
        naming->setCurrentIndex(c.row == 0 ? 1 : c.row - 1);
        QTest::keyClick(naming, c.row == 0 ? Qt::Key_Up : Qt::Key_Down);
      }
      EXPECT_EQ(naming->text(), c.text);
      EXPECT_TRUE(window.bProjectDirty);
      EXPECT_EQ(window.windowTitle(), c.star ? kCaption + "*" : kCaption);
      const OutputNaming naming_setting = window.CurrentSettings().outputNaming;
      EXPECT_EQ(naming_setting.position, c.position);
      EXPECT_EQ(naming_setting.text, c.text);
    }
  }
}

TEST_F(FrmMainTest, PickingASnippetLengthMarksTheProject) {
  MainWindow& window = Open();
  ComboBox* snippet = Find<ComboBox>("cmbSnippet");
  snippet->setFocus();
  QTest::keyClick(snippet, Qt::Key_Down);
  EXPECT_EQ(snippet->text(), "100 Characters");
  EXPECT_EQ(window.windowTitle(), kCaption + "*");
  EXPECT_EQ(window.CurrentSettings().snippetLength, 1);
}

TEST_F(FrmMainTest, AlphabetizeBoxAndMenuStayInStep) {
  MainWindow& window = Open();
  CheckBox* box = Find<CheckBox>("chkAlphabeticIndex");
  QAction* menu = Action("mnuAlphabetize");
  auto click_box = [&] {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  };
  const struct {
    const char* step;
    std::function<void()> act;
    bool ticked;
  } steps[] = {
      {"menu", [&] { menu->trigger(); }, true},
      {"box", click_box, false},
      {"box", click_box, true},
      {"menu", [&] { menu->trigger(); }, false},
      {"program", [&] { box->setValue(true); }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    window.bProjectDirty = false;
    window.UpdateCaption();
    step.act();
    EXPECT_EQ(box->isChecked(), step.ticked);
    EXPECT_EQ(menu->isChecked(), step.ticked);
    EXPECT_EQ(window.CurrentSettings().alphabetize, step.ticked ? 1 : 0);
    EXPECT_EQ(window.windowTitle(), kCaption + "*");
  }
}

TEST_F(FrmMainTest, LineSpacingItemsActAsAPair) {
  const struct {
    const char* item;
    bool single;
  } steps[] = {
      {"mnuSingleSpaced", true},
      {"mnuSingleSpaced", true},  // the marked item keeps its mark
      {"mnuNoSpace", false},
      {"mnuNoSpace", false},
      {"mnuSingleSpaced", true},
  };
  MainWindow& window = Open();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    window.bProjectDirty = false;
    window.UpdateCaption();
    Action(step.item)->trigger();
    EXPECT_EQ(Action("mnuSingleSpaced")->isChecked(), step.single);
    EXPECT_EQ(Action("mnuNoSpace")->isChecked(), !step.single);
    EXPECT_EQ(window.CurrentSettings().singleSpaced, step.single);
    EXPECT_EQ(window.windowTitle(), kCaption + "*");
  }
}

TEST_F(FrmMainTest, BrowsingForFolders) {
  const struct {
    const char* button;
    const char* label;
    const char* title;
  } cases[] = {
      {"cmdBroweInput", "lblInput", "Select Input Directory..."},
      {"cmdBrowseOutput", "lblOutput", "Select Output Directory..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    MainWindow& window = Open();
    QLabel* label = Find<QLabel>(c.label);
    const QString before = label->text();
    ws_.folderTitles.clear();

    ws_.AnswerFolder(std::nullopt);  // cancelled: the label stays, the project is changed
    Find<QToolButton>(c.button)->click();
    EXPECT_EQ(label->text(), before);
    EXPECT_EQ(window.windowTitle(), kCaption + "*");

    window.bProjectDirty = false;
    ws_.AnswerFolder(QString::fromUtf8("/srv/sites/caf\u00e9 & <b>bar</b>"));
    Find<QToolButton>(c.button)->click();
    EXPECT_EQ(label->text(), QString::fromUtf8("/srv/sites/caf\u00e9 & <b>bar</b>"));
    EXPECT_TRUE(window.bProjectDirty);
    EXPECT_EQ(ws_.folderTitles, (QStringList{c.title, c.title}));
  }
  const ProjectSettings s = window_->CurrentSettings();
  EXPECT_EQ(s.outputFolder, "/srv/sites/caf\xc3\xa9 & <b>bar</b>");  // a path keeps its own bytes
  EXPECT_EQ(s.inputFolder, workspace_.app_folder() + "input");
}

TEST_F(FrmMainTest, OpeningAFolderInTheFileBrowser) {
  MainWindow& window = Open();
  Find<QToolButton>("cmdOpenInput")->click();
  Find<QToolButton>("cmdOpenOutput")->click();
  // The labels say "input" and "output"; the folders on disk are "Input"
  // and "Output", and those are what the file browser is asked to show.
  EXPECT_EQ(ws_.openedFolders, (QStringList{FromLocalPath(workspace_.app_folder() + "Input"),
                                            FromLocalPath(workspace_.app_folder() + "Output")}));
  EXPECT_TRUE(ws_.messages.empty());

  ws_.FailOpenFolder("no file browser is installed");
  ws_.AnswerMessage(MessageButton::kOk);
  Find<QToolButton>("cmdOpenOutput")->click();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
  EXPECT_TRUE(ws_.messages[0].text.contains("no file browser is installed"));
  EXPECT_TRUE(ws_.messages[0].text.contains(FromLocalPath(workspace_.app_folder() + "output")))
      << "the message names the folder as the label does";
  EXPECT_FALSE(window.bProjectDirty);
}

TEST_F(FrmMainTest, PickingAColourMarksTheProject) {
  MainWindow& window = Open();
  ws_.AnswerColor(std::nullopt);
  Find<ColorButton>("cbColor")->click();
  EXPECT_EQ(window.windowTitle(), kCaption);
  ws_.AnswerColor(255);
  Find<ColorButton>("cbColor")->click();
  EXPECT_EQ(window.windowTitle(), kCaption + "*");
  EXPECT_EQ(window.CurrentSettings().backgroundColor, 255);
  EXPECT_EQ(ws_.colorStarts, (std::vector<std::int32_t>{16777215, 16777215}));
}

TEST_F(FrmMainTest, HomePageCaretGoesAfterTheScheme) {
  MainWindow& window = Open();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QLineEdit* home = Find<QLineEdit>("txtHomePage");
  QWidget* other = Find<QWidget>("cmbSnippet");

  for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason, Qt::OtherFocusReason}) {
    other->setFocus();
    home->setFocus(reason);
    ASSERT_TRUE(home->hasFocus());
    EXPECT_EQ(home->cursorPosition(), 7) << reason;
    EXPECT_FALSE(home->hasSelectedText()) << reason;
  }
  // Any other text gets the usual focus: Tab selects it all.
  home->setText("http://example.com");
  other->setFocus();
  home->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(home->selectedText(), "http://example.com");
}

TEST_F(FrmMainTest, FileNewKeepsTheSnippetLengthAndResetsTheRest) {
  WriteTemplate(TemplateKind::kArticle, "a.html");
  WriteTemplate(TemplateKind::kArticle, "b.html");
  MainWindow& window = Open();
  Find<ComboBox>("cmbSnippet")->setSelectedRow(3);
  List(TemplateKind::kArticle)->setSelectedPosition(1);
  Find<ComboBox>("cmbExtension")->setText("php");
  Find<ComboBox>("cmbOutputName")->setText("Page");
  Find<QLineEdit>("txtHomePage")->setText("http://example.com");
  Find<CheckBox>("chkAlphabeticIndex")->setValue(true);
  Action("mnuSingleSpaced")->trigger();
  ws_.AnswerFolder(QString("/elsewhere"));
  Find<QToolButton>("cmdBroweInput")->click();
  ws_.AnswerColor(0);
  Find<ColorButton>("cbColor")->click();
  window.projectPath = "/somewhere/old.bkx";
  ASSERT_EQ(window.CurrentSettings().snippetLength, 3);

  ws_.AnswerMessage(MessageButton::kNo);  // drop the changes
  Action("mnuNew")->trigger();
  ASSERT_EQ(ws_.messages.size(), 1u);
  EXPECT_EQ(ws_.messages[0].title, "Save Changes?");
  EXPECT_EQ(window.CurrentSettings(), NewProjectSettings(workspace_.app_folder(), 2, 0, 3));
  EXPECT_EQ(Find<ComboBox>("cmbSnippet")->text(), "300 Characters");
  EXPECT_FALSE(Action("mnuAlphabetize")->isChecked());
  EXPECT_EQ(window.projectPath, "New Project");
  EXPECT_FALSE(window.bProjectDirty);
  EXPECT_EQ(window.windowTitle(), kCaption);
  EXPECT_TRUE(Button("cmdEditArticle")->isEnabled());
}

TEST_F(FrmMainTest, EveryCloseRequestClosesTheWindow) {
  const struct {
    const char* way;
    std::function<void(MainWindow&)> close;
  } cases[] = {
      {"Esc", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"Esc in a box", [this](MainWindow&) {
         QTest::keyClick(Find<QLineEdit>("txtHomePage"), Qt::Key_Escape);
       }},
      {"Esc in a combo box", [this](MainWindow&) {
         QTest::keyClick(Find<ComboBox>("cmbExtension")->lineEdit(), Qt::Key_Escape);
       }},
      {"Esc in a list", [this](MainWindow&) {
         QTest::keyClick(List(TemplateKind::kArticle), Qt::Key_Escape);
       }},
      {"cmdExit", [this](MainWindow&) { Find<QToolButton>("cmdExit")->click(); }},
      {"File > Exit", [this](MainWindow&) { Action("mnuExit")->trigger(); }},
      {"close box", [](MainWindow& w) { w.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    MainWindow& window = Open();
    window.MarkProjectChanged();
    ws_.AnswerMessage(MessageButton::kNo);  // a changed project asks first
    c.close(window);
    EXPECT_FALSE(window.isVisible());
    ASSERT_FALSE(ws_.messages.empty());
    EXPECT_EQ(ws_.messages.back().title, "Save Changes?");
    ws_.messages.clear();
  }
}

TEST_F(FrmMainTest, EditorsOutliveTheMainWindow) {
  WriteTemplate(TemplateKind::kArticle, "a.html", "text");
  MainWindow& window = Open();
  Button("cmdEditArticle")->click();
  TemplateEditor* editor = OnlyEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parent(), nullptr);
  window.close();
  EXPECT_TRUE(editor->isVisible());
  window_.reset();
  // Saving a new file after the main window is gone refills nothing and does not crash.
  std::filesystem::remove(TemplateFolder(TemplateKind::kArticle) + "a.html");
  EXPECT_TRUE(editor->Save());
  EXPECT_TRUE(FileExists(workspace_.fs(), TemplatePath(workspace_, TemplateKind::kArticle, "a.html")));
}

// ---------------------------------------------------------------------------
// The run

TEST_F(FrmMainTest, RunFromTheWindowWritesThePagesAndShowsTheOutcome) {
  WriteTemplate(TemplateKind::kArticle, "article.html", "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT%");
  WriteTemplate(TemplateKind::kIndex, "index.html", "<ul>%INDEXCONTENTS%</ul>");
  dir_.Write("Input/first.txt", "First Post\r\nHello.\r\n");
  dir_.Write("Input/second.txt", "Second Post\r\nWorld.\r\n");
  MainWindow& window = Open();

  ws_.AnswerMessage(MessageButton::kOk);
  Find<QToolButton>("cmdStart")->click();
  // The run goes on its own thread; its message comes when it ends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ws_.messages.size() == 1; }, 10000));
  EXPECT_EQ(ws_.messages[0].text, "2 article pages and 1 index page created!");
  EXPECT_EQ(ws_.messages[0].title, "Complete!");
  EXPECT_EQ(ws_.messages[0].icon, MessageIcon::kExclamation);
  EXPECT_EQ(ws_.messages[0].buttons, MessageButtons::kOk);
  EXPECT_EQ(ws_.messages[0].details, "") << "nothing was skipped";
  EXPECT_EQ(dir_.Read("Output/first-post.html"), "<h1>First Post</h1>Hello.\r\n");
  EXPECT_TRUE(dir_.Exists("Output/second-post.html"));
  EXPECT_TRUE(dir_.Exists("Output/index.html"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(window.bProjectDirty);  // a run changes no setting

  // With no article template selected the run refuses and writes nothing.
  std::filesystem::remove_all(dir_ / "Output");
  dir_.MakeDir("Output");
  List(TemplateKind::kArticle)->setSelectedPosition(-1);
  ws_.AnswerMessage(MessageButton::kOk);
  Find<QToolButton>("cmdStart")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ws_.messages.size() == 2; }, 10000));
  EXPECT_EQ(ws_.messages[1].icon, MessageIcon::kCritical);
  EXPECT_EQ(ws_.messages[1].buttons, MessageButtons::kOk);
  EXPECT_FALSE(dir_.Exists("Output/index.html"));
}

// The completion message stays as it is; what the run passed over is in
// the box's details.
TEST_F(FrmMainTest, SkippedFilesAreTheMessagesDetails) {
  WriteTemplate(TemplateKind::kArticle, "article.html", "%ARTICLETITLE%");
  WriteTemplate(TemplateKind::kIndex, "index.html", "%INDEXCONTENTS%");
  dir_.Write("Input/good.txt", "Good\nbody\n");
  dir_.Write("Input/short.txt", "Only a title\n");
  Open();
  ws_.AnswerMessage(MessageButton::kOk);
  Find<QToolButton>("cmdStart")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ws_.messages.size() == 1; }, 10000));
  EXPECT_EQ(ws_.messages[0].text, "1 article pages and 1 index page created!");
  EXPECT_EQ(ws_.messages[0].details,
            QString::fromStdString(dir_ / "Input/short.txt") +
                ": holds one line only, so it is no article\n");
}

}  // namespace
}  // namespace bm
