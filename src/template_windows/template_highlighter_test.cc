/*
 * Tests the placeholder scan on single lines and the highlighter on a real QTextDocument. The
 * fixture rebuilds the highlighter for each load, then reads back the formats it left in each
 * block's layout and maps them to a Style by comparing them with StyleFormat. The tests cover the
 * style of each piece of a sample template under both kinds, that the three placeholder styles
 * differ, the contrast of each style on a light and a dark base, that a palette change restyles
 * the text without editing it, and that the running counts always match a recount after edits,
 * undo and redo.
 */
#include "template_windows/template_highlighter.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include "window_services/contrast.h"

namespace bm {
namespace {

using Style = TemplateHighlighter::Style;

// Every line is scanned as an article template, so "%INDEXCONTENTS%" is the other kind's word
// here.
TEST(FindPlaceholderWordsTest, WordsOfALine) {
  using enum PlaceholderFit;
  // The defaulted == lets a whole found list be compared with the expected one in a single
  // EXPECT_EQ.
  struct Word {
    qsizetype start, length;
    PlaceholderFit fit;
    bool operator==(const Word&) const = default;
  };
  const struct {
    const char* line;
    std::vector<Word> words;  // in an article template
  } cases[] = {
      {"<b>%ARTICLETITLE%</b>", {{3, 14, kFilled}}},
      {"%URL%%BGCOLOR%", {{0, 5, kFilled}, {5, 9, kFilled}}},
      // The "%" that closes a word opens none.
      {"%URL%BGCOLOR%", {{0, 5, kFilled}}},
      {"100%ARTICLETEXT%", {{3, 13, kFilled}}},
      {"%% %INDEXCONTENTS%", {{3, 15, kOtherKind}}},
      {"<time>%ARTICLEDATE%</time>", {{6, 13, kFilled}}},
      {"href=\"%FEEDURL%\" %FeedUrl%", {{6, 9, kFilled}, {17, 9, kUnknown}}},
      {"%ARTICLETITEL% %url% %Url% %A1B% %AG% %x_1%",
       {{0, 14, kUnknown}, {15, 5, kUnknown}, {21, 5, kUnknown}, {27, 5, kUnknown},
        {33, 4, kUnknown}, {38, 5, kUnknown}}},
      // URL escapes, percentages and half words are no words.
      {"caf%C3%A9 it%E2%80%99s %AB%CD", {}},
      {"width:50%; height:50%", {}},
      {"%_X% %1X% %URL %ARTICLE TITLE% %", {}},
      {"%\u00c4RTICLE%", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<Word> found;
    for (const PlaceholderWord& w :
         FindPlaceholderWords(QString::fromUtf8(c.line), TemplateKind::kArticle))
      found.push_back({w.start, w.length, w.fit});
    // Streaming the line names the failing case.
    EXPECT_EQ(found, c.words) << c.line;
  }
}

// A template in a document with its highlighter, as the editor holds it.
class HighlighterTest : public ::testing::Test {
 protected:
  // A document reports its changes only once it has a layout, as the
  // editor's always has.
  HighlighterTest() { document_.documentLayout(); }

  // The old highlighter is destroyed before a new one attaches, so two highlighters never format
  // the same document. The text is cleared first, so the new one starts on empty text and receives
  // the template as a change, the way typed text arrives.
  void Load(TemplateKind kind, const QString& text, const QPalette& palette = QPalette()) {
    highlighter_.reset();
    document_.setPlainText(QString());
    highlighter_.emplace(kind, palette, &document_);
    document_.setPlainText(text);
  }

  // The format a highlighter gave the character at `position`.
  QTextCharFormat FormatAt(int position) const {
    // Highlighter formats live in each block's layout, with offsets relative to the block. The
    // position is therefore made block-relative first.
    const QTextBlock block = document_.findBlock(position);
    const int at = position - block.position();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
      if (at >= range.start && at < range.start + range.length) return range.format;
    // A character that no range covers gets a default format, which matches no style.
    return QTextCharFormat();
  }

  // The style of the n-th occurrence of `piece`, when all its characters
  // share one; nothing when they differ or have no style.
  std::optional<Style> StyleOf(const QString& piece, int occurrence = 0) const {
    int at = -1;
    // Each search starts one past the previous hit, so occurrence 1 of ">" is the one closing
    // "<html>", the first hit after the DOCTYPE's.
    for (int i = 0; i <= occurrence; ++i) at = document_.toPlainText().indexOf(piece, at + 1);
    EXPECT_GE(at, 0) << piece.toStdString();
    const QTextCharFormat first = FormatAt(at);
    // Every character must share the first one's format. A piece that straddles two styles, or
    // only partly has one, gives nothing.
    for (int i = at; i < at + piece.size(); ++i)
      if (FormatAt(i) != first) return std::nullopt;
    // A format equal to none of the six styles also gives nothing, which is how the table's "none"
    // cases, such as quoted values and plain text, are met.
    for (Style style : {Style::kTag, Style::kAttribute, Style::kComment, Style::kFilled,
                        Style::kOtherKind, Style::kUnknown})
      if (first == highlighter_->StyleFormat(style)) return style;
    return std::nullopt;
  }

  // The document is declared first, so it is destroyed after the highlighter that points at it.
  QTextDocument document_;
  // Held in an optional so that Load can destroy and rebuild it.
  std::optional<TemplateHighlighter> highlighter_;
};

// The lines mix the cases the scan and the mark-up colouring must tell apart. They include a
// comment over two lines with a tag and a placeholder inside, an unquoted attribute value, "50%",
// a misspelt and a lower-case word, a URL escape, and the other kind's word both inside a quoted
// attribute and at the start of a line.
const char kTemplate[] =
    "<!DOCTYPE html>\n"
    "<html><body bgcolor=\"#%BGCOLOR%\" class=wide>\n"
    "<!-- the title:\n"
    "  %ARTICLETITLE% and <b>bold</b> -->\n"
    "<h1>%ARTICLETITLE%</h1> 50% of %ARTICLETITEL% and %url%\n"
    "<p title='%INDEXCONTENTS% <i>'>a < b, caf%C3%A9</p>\n"
    "%INDEXCONTENTS%<br/>\n"
    "</body></html>";

TEST_F(HighlighterTest, EachPieceOfATemplateInItsStyle) {
  // Named so that the table's unstyled rows read as "none".
  const std::optional<Style> none;
  const struct {
    TemplateKind kind;
    const char* piece;
    int occurrence;
    std::optional<Style> style;
  } cases[] = {
      {TemplateKind::kArticle, "<!DOCTYPE", 0, Style::kTag},
      {TemplateKind::kArticle, "html", 0, Style::kAttribute},  // a word in the tag
      {TemplateKind::kArticle, "<html", 0, Style::kTag},
      {TemplateKind::kArticle, "<body", 0, Style::kTag},
      {TemplateKind::kArticle, "bgcolor", 0, Style::kAttribute},
      {TemplateKind::kArticle, "\"#", 0, none},  // a quoted value
      {TemplateKind::kArticle, "%BGCOLOR%", 0, Style::kFilled},
      {TemplateKind::kArticle, "class", 0, Style::kAttribute},
      {TemplateKind::kArticle, "wide", 0, none},  // an unquoted value
      {TemplateKind::kArticle, ">", 1, Style::kTag},
      // A comment over two lines, mark-up in it included; its placeholders
      // are filled like any other.
      {TemplateKind::kArticle, "<!-- the title:", 0, Style::kComment},
      {TemplateKind::kArticle, "  ", 0, Style::kComment},
      {TemplateKind::kArticle, "%ARTICLETITLE%", 0, Style::kFilled},
      {TemplateKind::kArticle, " and <b>bold</b> -->", 0, Style::kComment},
      {TemplateKind::kArticle, "<h1", 0, Style::kTag},
      {TemplateKind::kArticle, "%ARTICLETITLE%", 1, Style::kFilled},
      {TemplateKind::kArticle, "</h1>", 0, Style::kTag},
      {TemplateKind::kArticle, " 50% of ", 0, none},
      {TemplateKind::kArticle, "%ARTICLETITEL%", 0, Style::kUnknown},
      {TemplateKind::kArticle, "%url%", 0, Style::kUnknown},
      {TemplateKind::kArticle, "title", 1, Style::kAttribute},
      {TemplateKind::kArticle, "%INDEXCONTENTS%", 0, Style::kOtherKind},
      {TemplateKind::kArticle, " <i>'", 0, none},  // inside quotes, no tag
      {TemplateKind::kArticle, "a < b, caf%C3%A9", 0, none},
      {TemplateKind::kArticle, "%INDEXCONTENTS%", 1, Style::kOtherKind},
      {TemplateKind::kArticle, "<br/>", 0, Style::kTag},
      {TemplateKind::kArticle, "</body></html>", 0, Style::kTag},
      // The same template as an index template.
      {TemplateKind::kIndex, "%BGCOLOR%", 0, Style::kFilled},
      {TemplateKind::kIndex, "%ARTICLETITLE%", 0, Style::kOtherKind},
      {TemplateKind::kIndex, "%ARTICLETITLE%", 1, Style::kOtherKind},
      {TemplateKind::kIndex, "%ARTICLETITEL%", 0, Style::kUnknown},
      {TemplateKind::kIndex, "%INDEXCONTENTS%", 0, Style::kFilled},
      {TemplateKind::kIndex, "%INDEXCONTENTS%", 1, Style::kFilled},
  };
  for (const auto& c : cases) {
    // Every case loads afresh, so no case depends on the state left by the one before.
    Load(c.kind, kTemplate);
    EXPECT_EQ(StyleOf(c.piece, c.occurrence), c.style)
        << c.piece << " #" << c.occurrence << (c.kind == TemplateKind::kIndex ? " (index)" : "");
  }
}

// Filled words are bold and not underlined. Words of the other kind are underlined, but not with
// the wave that unknown words get, and all three foregrounds differ.
TEST_F(HighlighterTest, TheThreePlaceholderStylesLookApart) {
  for (TemplateKind kind : {TemplateKind::kArticle, TemplateKind::kIndex}) {
    Load(kind, "");
    const QTextCharFormat& filled = highlighter_->StyleFormat(Style::kFilled);
    const QTextCharFormat& other = highlighter_->StyleFormat(Style::kOtherKind);
    const QTextCharFormat& unknown = highlighter_->StyleFormat(Style::kUnknown);
    EXPECT_EQ(filled.fontWeight(), QFont::Bold);
    EXPECT_EQ(filled.underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_NE(other.underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_EQ(unknown.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_NE(other.underlineStyle(), unknown.underlineStyle());
    EXPECT_NE(filled.foreground(), other.foreground());
    EXPECT_NE(other.foreground(), unknown.foreground());
    EXPECT_NE(filled.foreground(), unknown.foreground());
  }
}

// Every role the test reads is set here, so the result depends on these colours and not on the
// default palette.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
  dark.setColor(QPalette::Highlight, QColor(0x1d, 0x54, 0x9a));  // a dark accent
  dark.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
  dark.setColor(QPalette::LinkVisited, QColor(0x80, 0x00, 0x80));
  return dark;
}

QPalette LightPalette() {
  QPalette light;
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, Qt::black);
  light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
  light.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
  light.setColor(QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
  return light;
}

// Placeholders must reach a contrast of 4.5 against the base and tags and attributes 3.0. Comments
// need only 1.8, but must still stay below the plain text's contrast.
TEST_F(HighlighterTest, ColoursReadOnLightAndDarkBackgrounds) {
  const struct {
    const char* name;
    QPalette palette;
  } palettes[] = {{"light", LightPalette()}, {"dark", DarkPalette()}};
  for (const auto& p : palettes) {
    Load(TemplateKind::kArticle, kTemplate, p.palette);
    const QColor base = p.palette.color(QPalette::Base);
    const struct {
      Style style;
      double least;
    } styles[] = {{Style::kTag, 3.0},    {Style::kAttribute, 3.0}, {Style::kFilled, 4.5},
                  {Style::kOtherKind, 4.5}, {Style::kUnknown, 4.5}, {Style::kComment, 1.8}};
    for (const auto& s : styles) {
      const QColor color = highlighter_->StyleFormat(s.style).foreground().color();
      // int(s.style) prints the style's position in the enum.
      EXPECT_GE(Contrast(color, base), s.least) << p.name << " style " << int(s.style);
    }
    // Comments are dimmer than the text.
    EXPECT_LT(Contrast(highlighter_->StyleFormat(Style::kComment).foreground().color(), base),
              Contrast(p.palette.color(QPalette::Text), base))
        << p.name;
  }
}

TEST_F(HighlighterTest, NewColoursReachTheTextWithoutChangingIt) {
  Load(TemplateKind::kArticle, kTemplate, LightPalette());
  // The spy starts after loading, so it counts only what SetPalette does. Zero changes and no undo
  // step show that only formats were touched.
  QSignalSpy changes(&document_, &QTextDocument::contentsChanged);
  const QColor light = highlighter_->StyleFormat(Style::kFilled).foreground().color();
  highlighter_->SetPalette(DarkPalette());
  const QColor dark = highlighter_->StyleFormat(Style::kFilled).foreground().color();
  EXPECT_NE(light, dark);
  EXPECT_EQ(StyleOf("%BGCOLOR%"), Style::kFilled);
  // The old text itself now carries the dark colour, so the whole document was highlighted again.
  EXPECT_EQ(FormatAt(document_.toPlainText().indexOf("%BGCOLOR%")).foreground().color(), dark);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(document_.isUndoAvailable());
}

// The counts, kept line by line as the text changes, always equal a count
// of the whole text from scratch.
TEST_F(HighlighterTest, CountsFollowEveryChange) {
  Load(TemplateKind::kArticle, kTemplate);
  const auto recount = [this] {
    int unknown = 0, other = 0;
    for (QTextBlock b = document_.begin(); b.isValid(); b = b.next())
      for (const PlaceholderWord& w : FindPlaceholderWords(b.text(), TemplateKind::kArticle)) {
        unknown += w.fit == PlaceholderFit::kUnknown;
        other += w.fit == PlaceholderFit::kOtherKind;
      }
    return std::pair(unknown, other);
  };
  const auto counts = [this] {
    return std::pair(highlighter_->unknownCount(), highlighter_->otherKindCount());
  };
  // Two unknown words (%ARTICLETITEL%, %url%) and two of the other kind (both %INDEXCONTENTS%).
  EXPECT_EQ(counts(), std::pair(2, 2));

  QTextCursor cursor(&document_);
  // Selects the first occurrence, with the anchor at its start and the cursor at its end.
  const auto select = [&](const QString& piece) {
    const int at = document_.toPlainText().indexOf(piece);
    cursor.setPosition(at);
    cursor.setPosition(at + int(piece.size()), QTextCursor::KeepAnchor);
  };
  const struct {
    const char* what;
    std::function<void()> edit;
    std::pair<int, int> expected;
  } steps[] = {
      {"fix the typo", [&] { select("TITEL"); cursor.insertText("TITLE"); }, {1, 2}},
      {"break a word", [&] { select("%url%"); cursor.insertText("%u rl%"); }, {0, 2}},
      {"remove two lines",
       [&] {
         // The cursor is at the start of the "<p" line. Two NextBlock moves select that line and
         // the "%INDEXCONTENTS%<br/>" line, so both other-kind words go: (0, 0).
         cursor.setPosition(document_.toPlainText().indexOf("<p title"));
         cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
         cursor.removeSelectedText();
       },
       {0, 0}},
      {"paste lines", [&] { cursor.insertText("%X%\n%Y% %INDEXCONTENTS%\n"); }, {2, 1}},
      {"undo", [&] { document_.undo(); }, {0, 0}},
      {"undo", [&] { document_.undo(); }, {0, 2}},
      {"redo", [&] { document_.redo(); }, {0, 0}},
      {"replace all", [&] { document_.setPlainText("%Q1%%Q2%\n%Q3%"); }, {3, 0}},
      {"clear", [&] { document_.clear(); }, {0, 0}},
  };
  // The paste lands at the start of the "</body>" line and adds %X% and %Y% (unknown) and one
  // %INDEXCONTENTS%: (2, 1). The first undo removes the paste, giving (0, 0), the second brings
  // back the two lines, giving (0, 2), and redo removes them again. The check against recount()
  // catches counts that are right by chance.
  for (const auto& step : steps) {
    step.edit();
    EXPECT_EQ(counts(), step.expected) << step.what;
    EXPECT_EQ(counts(), recount()) << step.what;
  }
}

}  // namespace
}  // namespace bm
