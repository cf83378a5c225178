// The template editor and its file: saving, every byte and line end kept,
// the encodings, failures, and the preview of what a run would write.
#include "template_windows/template_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <fstream>
#include <optional>
#include <vector>

#include "generator/generator.h"
#include "tests/scripted_window_system.h"
#include "tests/template_editor_fixture.h"
#include "tests/temp_dir.h"
#include "workspace/memory_file_system.h"
#include "tests/type_text.h"
#include "tests/window_wait.h"
#include "window_services/text_codec.h"
#include "workspace/file_helpers.h"
#include "workspace/file_system.h"

namespace bm {
namespace {

// The caption an article editor shows before its file name; the failed-save check below appends
// the name and the "*" that marks unsaved changes.
const QString kArticleCaption = "Template Editor - Article Template - ";

// The fixture's refills_ counts how often the session's template lists are read again, so each
// check of it shows whether a save was the one that created the file.
class TemplateFileTest : public testing::TemplateEditorFixture {};

// ---------------------------------------------------------------- save

TEST_F(TemplateFileTest, SaveWritesTheWholeTextAlsoWithoutChanges) {
  // The third argument is what the file holds when the editor opens it; std::nullopt, used further
  // down, opens a template that has no file on disk yet.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "one\r\ntwo");
  // The file is changed behind the editor, so the unedited save that follows can only bring back
  // "one\r\ntwo" if Save writes the whole text even when nothing was typed.
  dir_.Write("a.html", "changed by another program");
  // Triggering the action found by its object name runs the same Save the File menu does.
  editor->findChild<QAction*>("mnuSave")->trigger();
  EXPECT_EQ(dir_.Read("a.html"), "one\r\ntwo");

  // Ctrl+End, Return, then typing: the new line takes the file's own CR LF, so the file ends
  // "two\r\nthree".
  QTest::keyClick(Box(editor), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_Return);
  QTest::keyClicks(Box(editor), "three");
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dir_.Read("a.html"), "one\r\ntwo\r\nthree");
  // The file existed before the first save, so neither save counts as a creation that reads the
  // lists again.
  EXPECT_EQ(refills_, 0);  // the file was there already
  EXPECT_TRUE(window_system_.messages.empty());
}

// The new template joins its list and is chosen there.
TEST_F(TemplateFileTest, FirstSaveOfANewTemplateRefillsTheListsAndChoosesIt) {
  // Another template is chosen first, so the checks below can see the choice move to the new file.
  dir_.Write("IndexTemplates/first.html", "");
  Session().ChooseTemplate(TemplateKind::kIndex, 0);
  TemplateEditor* editor = Open(TemplateKind::kIndex, "IndexTemplates/fresh.html", std::nullopt);
  EXPECT_EQ(editor->text(), "");
  // The unchanged, empty text is still written, and that write creates the file.
  EXPECT_TRUE(editor->Save());  // unchanged, still written
  EXPECT_EQ(dir_.Read("IndexTemplates/fresh.html"), "");
  // Creating the file reads the lists once more and chooses the new template by its name.
  EXPECT_EQ(refills_, 1);
  EXPECT_EQ(Session().chosenTemplateName(TemplateKind::kIndex), "fresh.html");

  QTest::keyClicks(Box(editor), "x");
  EXPECT_TRUE(editor->Save());
  EXPECT_EQ(dir_.Read("IndexTemplates/fresh.html"), "x");
  // The second save finds the file already there, so the count stays at 1.
  EXPECT_EQ(refills_, 1);

  // Deleted behind the editor's back, and the lists read again: the next
  // save creates it again, and it is back in its list.
  ASSERT_TRUE(DeleteFile(RealFileSystem(), dir_ / "IndexTemplates/fresh.html"));
  // Reading the lists again with the file gone counts as a refill and leaves nothing chosen (-1);
  // the save after it creates the file once more, which refills a third time and chooses it again.
  Session().RefreshTemplates();
  EXPECT_EQ(refills_, 2);
  EXPECT_EQ(Session().chosenTemplate(TemplateKind::kIndex), -1);
  EXPECT_TRUE(editor->Save());
  EXPECT_EQ(refills_, 3);
  EXPECT_EQ(Session().chosenTemplateName(TemplateKind::kIndex), "fresh.html");
}

TEST_F(TemplateFileTest, EveryByteOfAFileComesBackUnchanged) {
  // All 256 byte values, several times, next to line ends of every kind:
  // CR LF, lone CR, lone LF, CR CR LF, LF CR, at the start and the end.
  const std::string all = AllBytes();
  // AllBytes puts the bytes 0x80 to 0xFF in a row, which is not valid UTF-8, so the whole file
  // loads as Windows-1252; that is why the text must equal FromCp1252(contents).
  const std::string contents = "\n" + all + "\r\n" + all + all + "\r\r\n\n\r" + all +
                               "\r\n\r\n\xA0 \xA0\x00\x00" + std::string(1, '\0') + all + "\r";
  // Each pass opens the same bytes: once saved as loaded, once after typing "x" and taking it
  // back, which marks the text changed while leaving it as loaded; both must write the original
  // bytes.
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "typed and taken back" : "unchanged");
    TemplateEditor* editor = Open(TemplateKind::kArticle, "bytes.html", contents);
    EXPECT_EQ(editor->text(), FromCp1252(contents));
    if (edit) {
      QTest::keyClick(Box(editor), Qt::Key_End, Qt::ControlModifier);
      QTest::keyClicks(Box(editor), "x");
      QTest::keyClick(Box(editor), Qt::Key_Backspace);
    }
    ASSERT_TRUE(editor->Save());
    EXPECT_TRUE(dir_.Read("bytes.html") == contents) << "the saved bytes differ";
    // Deleting the editor here lets the next pass open a new one on the same file.
    delete editor;
  }
}

TEST_F(TemplateFileTest, LinesOfTheFileAreLinesOfTheEditor) {
  // The first line ends in CR LF, so only CR LF splits lines; the lone CR and lone LF stay inside
  // the second line as the visible symbols U+240D and U+240A, and the final CR LF leaves an empty
  // last line.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "one\r\ntwo\rstill two\nand\r\n");
  QStringList lines;
  for (QTextBlock block = Box(editor)->document()->begin(); block.isValid(); block = block.next())
    lines << block.text();
  EXPECT_EQ(lines, (QStringList{"one", QString::fromUtf8("two\u240Dstill two\u240Aand"), ""}));
}

TEST_F(TemplateFileTest, PastedTextArrivesPlainWithCrLfLineEnds) {
  // An empty file has no first line end to copy, and the save below shows it gets CR LF line ends.
  TemplateEditor* editor = Open(TemplateKind::kArticle, "a.html", "");
  // The clipboard offers HTML and plain text; only the plain text may arrive, with CR LF, lone CR,
  // U+2028 and U+2029 each turned into one line end and the no-break space kept.
  auto* mime = new QMimeData;
  mime->setHtml("<b>bold</b> <i>text</i>");
  mime->setText(QString::fromUtf8("bold text\r\nnext\rline\u2028end\u2029\xC2\xA0"));
  // QClipboard::setMimeData takes ownership of mime, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(mime);
  QTest::keyClick(Box(editor), Qt::Key_V, Qt::ControlModifier);
  // Shift+Enter ends the line too.
  QTest::keyClick(Box(editor), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(Box(editor), "z");
  ASSERT_TRUE(editor->Save());
  // A new template is UTF-8 once it holds more than ASCII.
  EXPECT_EQ(dir_.Read("a.html"), "bold text\r\nnext\r\nline\r\nend\r\n\xC2\xA0\r\nz");

  // Copying out and pasting back keeps no-break spaces.
  Box(editor)->selectAll();
  // Copying everything and pasting at the end doubles the text; the expected bytes show the
  // no-break space survived the trip through the clipboard.
  QTest::keyClick(Box(editor), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(Box(editor), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(editor->Save());
  EXPECT_EQ(dir_.Read("a.html"),
            "bold text\r\nnext\r\nline\r\nend\r\n\xC2\xA0\r\nz"
            "bold text\r\nnext\r\nline\r\nend\r\n\xC2\xA0\r\nz");
}

// Each template keeps its encoding and line ends: what the user did not
// touch comes back byte for byte.
TEST_F(TemplateFileTest, EncodingAndLineEndsAreTheFilesOwn) {
  // Each case gives the file's bytes, the editor lines they must split into, and the bytes saved
  // after "<", U+00E9 and ">" are typed at the start.
  const struct {
    const char* what;
    std::string bytes;
    QStringList lines;
    std::string saved;  // after typing "<" + U+00E9 + ">" at the start
  } cases[] = {
      {"UTF-8, LF", "<p>caf\xC3\xA9</p>\n\xE4\xB8\xAD\n",
       {QString::fromUtf8("<p>caf\u00E9</p>"), QString::fromUtf8("\u4E2D"), ""},
       "<\xC3\xA9><p>caf\xC3\xA9</p>\n\xE4\xB8\xAD\n"},
      {"Windows-1252, CR LF", "<p>caf\xE9</p>\r\n\x80\r\n",
       {QString::fromUtf8("<p>caf\u00E9</p>"), QString::fromUtf8("\u20AC"), ""},
       "<\xE9><p>caf\xE9</p>\r\n\x80\r\n"},
      {"ASCII, CR, a stray LF", "a\rb\nc\r",
       {"a", QString::fromUtf8("b\u240Ac"), ""},
       "<\xC3\xA9>a\rb\nc\r"},
  };
  // The third case has only ASCII bytes, which are valid UTF-8, so the typed U+00E9 is saved as
  // two UTF-8 bytes; its first line ends in a lone CR, so CR is the line end and the LF stays
  // inside the second line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", c.bytes);
    QStringList lines;
    for (QTextBlock block = Box(editor)->document()->begin(); block.isValid();
         block = block.next())
      lines << block.text();
    EXPECT_EQ(lines, c.lines);
    ASSERT_TRUE(editor->Save());
    // The first save, before any typing, shows the file's bytes come back unchanged.
    EXPECT_EQ(dir_.Read("t.html"), c.bytes) << "untouched";
    Box(editor)->moveCursor(QTextCursor::Start);
    // Typing at the start keeps the encoding and line end the file was read with, so only the
    // three typed characters differ in the saved bytes.
    testing::TypeText(Box(editor), QString::fromUtf8("<\u00E9>"));
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(dir_.Read("t.html"), c.saved);
    delete editor;
  }
}

// A Windows-1252 template refuses what Windows-1252 cannot hold.
TEST_F(TemplateFileTest, TextWithoutAByteIsNotSaved) {
  // In each case at and length give the selection Save leaves on the first character Windows-1252
  // cannot hold, counted in UTF-16 units of the text.
  const struct {
    QString typed;
    QString named;
    int at, length;
  } cases[] = {
      {QString::fromUtf8("ab\u2192c"), QString::fromUtf8("\"\u2192\" (U+2192)"), 2, 1},
      {QString::fromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80"), QString::fromUtf8("\"\xF0\x9F\x98\x80\" (U+1F600)"), 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // One byte that is not valid UTF-8 makes this template Windows-1252.
    TemplateEditor* editor = Open(TemplateKind::kArticle, "new.html", std::string("\xE9"));
    window_system_.messages.clear();
    Box(editor)->selectAll();
    testing::TypeText(Box(editor), c.typed);
    ASSERT_EQ(editor->text(), c.typed);
    // The answer for the warning Save will show is set before Save runs, so no one has to press a
    // button.
    window_system_.AnswerMessage(MessageButton::kOk);
    EXPECT_FALSE(editor->Save());
    ASSERT_EQ(window_system_.messages.size(), 1u);
    EXPECT_TRUE(window_system_.messages[0].text.contains(c.named)) << window_system_.messages[0].text.toStdString();
    EXPECT_EQ(window_system_.messages[0].icon, MessageIcon::kExclamation);
    // Nothing written, nothing lost, and the character is shown.
    EXPECT_EQ(dir_.Read("new.html"), "\xE9");
    EXPECT_EQ(refills_, 0);
    EXPECT_EQ(editor->text(), c.typed);
    EXPECT_TRUE(editor->hasUnsavedChanges());
    // The refused character is left selected, so the user sees which one has to change.
    EXPECT_EQ(Box(editor)->textCursor().selectionStart(), c.at);
    EXPECT_EQ(Box(editor)->textCursor().selectionEnd(), c.at + c.length);
    delete editor;
  }
}

TEST_F(TemplateFileTest, FailedSaveSaysWhyAndKeepsTheChanges) {
  // The fault sits on the rename onto /t/keep.html; the checks below show the file still holds
  // "old" after it, so a failed save leaves the earlier contents in place.
  UseMemory();
  TemplateEditor* editor = Open(TemplateKind::kArticle, "keep.html", "old");
  QTest::keyClicks(Box(editor), "new ");
  memory_.FailOn(MemoryFileSystem::Op::kRename, "/t/keep.html", ENOSPC);
  window_system_.AnswerMessage(MessageButton::kOk);
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(window_system_.messages.size(), 1u);
  const MessageRequest& message = window_system_.messages[0];
  EXPECT_EQ(message.icon, MessageIcon::kCritical);
  // The message names the file's path and the system's text for ENOSPC.
  EXPECT_TRUE(message.text.contains("/t/keep.html"));
  EXPECT_TRUE(message.text.contains("No space left on device"));
  EXPECT_TRUE(editor->hasUnsavedChanges());
  // The caption keeps its "*", since the changes are still unsaved.
  EXPECT_EQ(editor->windowTitle(), kArticleCaption + "keep.html*");
  EXPECT_EQ(memory_.Contents("/t/keep.html"), "old");
  EXPECT_EQ(refills_, 0);
}

// ---------------------------------------------------------------- preview

// The preview is the page a run writes from the text in the editor, with
// the session's settings, in one temporary file outside the output folder
// that the browser is asked to open.
TEST_F(TemplateFileTest, PreviewIsWhatARunWrites) {
  // Two input articles, one with LF and one with CR LF line ends, so the preview has to go through
  // the same reading of input that a run does.
  dir_.Write("in/tea.txt", "Green Tea\nSteep it briefly.\n");
  dir_.Write("in/coffee.txt", "Coffee\r\nGrind it fresh.\r\n");
  dir_.MakeDir("out");
  Session().SetFolder(ProjectFolder::kInput, dir_ / "in");
  Session().SetFolder(ProjectFolder::kOutput, dir_ / "out");
  Session().SetHomePage("http://example.com/");
  Session().ChooseSnippetLength(1);
  // The settings are taken once here, so the real run below uses exactly what the previews read
  // from the session.
  const ProjectSettings settings = Session().settings();
  const struct {
    TemplateKind kind;
    const char* text;
    const char* page;  // the page a run writes for it
  } cases[] = {
      {TemplateKind::kArticle, "<h1>%ARTICLETITLE%</h1>%ARTICLETEXT% %URL%", "coffee.html"},
      {TemplateKind::kIndex, "<ul>%INDEXCONTENTS%</ul> %BGCOLOR%", "index.html"},
  };
  // In each case page is the output file of a real run that the preview must match byte for byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // t.html is never written; the template exists only as the text typed into the editor.
    TemplateEditor* editor = Open(c.kind, "t.html", std::nullopt);
    testing::TypeText(Box(editor), QString::fromUtf8(c.text));
    window_system_.openedPages.clear();
    // Ctrl+Shift+P starts the preview; the page is made off the window's thread, so the test
    // processes events until previewPending turns false.
    QTest::keyClick(editor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
    ASSERT_EQ(window_system_.openedPages.size(), 1u);
    const std::string preview = window_system_.openedPages[0].toStdString();
    // rfind with position 0 only matches at the start, so npos means the preview path does not
    // begin with the output folder.
    EXPECT_EQ(preview.rfind(dir_ / "out", 0), std::string::npos) << "not in the output folder";

    // The same template through a real run.
    const bool article = c.kind == TemplateKind::kArticle;
    // The typed text becomes the template of its kind in a real app folder and "x" fills the other
    // kind, then a real run writes into out.
    dir_.Write("app/ArticleTemplates/a.html", article ? c.text : "x");
    dir_.Write("app/IndexTemplates/i.html", article ? "x" : c.text);
    ASSERT_TRUE(CreateArticlesAndIndex(Workspace(RealFileSystem(), dir_ / "app"), settings,
                                       "a.html", "i.html")
                    .completed());
    std::ifstream in(preview, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              dir_.Read(std::string("out/") + c.page));
    EXPECT_FALSE(editor->hasUnsavedChanges() && dir_.Exists("t.html")) << "previewing saves nothing";

    // A second preview uses the same file.
    ASSERT_TRUE(editor->Preview());
    ASSERT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
    ASSERT_EQ(window_system_.openedPages.size(), 2u);
    EXPECT_EQ(window_system_.openedPages[1], window_system_.openedPages[0]);
    delete editor;
  }
}

TEST_F(TemplateFileTest, APreviewThatCannotBeShownSaysWhy) {
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "x");
  // The output folder does not exist and opening any page fails; the only message is about opening
  // the page.
  Session().SetFolder(ProjectFolder::kInput, dir_ / "in");
  Session().SetFolder(ProjectFolder::kOutput, dir_ / "missing");
  window_system_.FailOpenPage("No browser could be started.");
  window_system_.AnswerMessage(MessageButton::kOk);
  EXPECT_TRUE(editor->Preview());
  ASSERT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
  ASSERT_EQ(window_system_.messages.size(), 1u);
  EXPECT_EQ(window_system_.messages[0].title, "Cannot Open Page");
  // The temporary page is not written next to the template file.
  EXPECT_FALSE(dir_.Exists("t.html.preview")) << "nothing beside the template";
}

// The preview follows the session as it changes, as the main window edits it.
TEST_F(TemplateFileTest, PreviewTakesTheSessionAsItIsNow) {
  dir_.MakeDir("in");
  dir_.MakeDir("out");
  TemplateEditor* editor = Open(TemplateKind::kArticle, "t.html", "%URL% %BGCOLOR%");
  // The folders are set after the editor exists, so Preview must read the session each time it
  // runs.
  Session().SetFolder(ProjectFolder::kInput, dir_ / "in");
  Session().SetFolder(ProjectFolder::kOutput, dir_ / "out");
  const auto previewed = [&] {
    window_system_.openedPages.clear();
    EXPECT_TRUE(editor->Preview());
    EXPECT_TRUE(testing::WaitWithEvents([&] { return !editor->previewPending(); }));
    std::ifstream in(window_system_.openedPages.value(0).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(previewed(), "http:// ffffff\r\n");
  Session().SetHomePage("http://example.org/");
  Session().SetBackgroundColor(255);
  EXPECT_EQ(previewed(), "http://example.org/ ff0000\r\n");
}

}  // namespace
}  // namespace bm
