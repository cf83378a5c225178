/*
 * Colours a template document one line at a time for QSyntaxHighlighter: HTML-style markup first,
 * tracked across lines through the block state, then each %word% placeholder, styled by how FitOf
 * rates it for the template's kind. Styles are built from the palette and pushed toward enough
 * contrast with the background. Lines holding unknown or other-kind placeholders keep their counts
 * in block user data that adds into one shared total and takes its share back when the line's data
 * goes.
 */
#include "template_windows/template_highlighter.h"

#include <QSignalBlocker>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <cmath>
#include <string_view>

#include "window_services/contrast.h"

namespace bm {
namespace {

// ASCII only: a non-ASCII letter after % starts no placeholder.
bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsWordChar(QChar c) {
  const char16_t u = c.unicode();
  return IsAsciiLetter(c) || (u >= '0' && u <= '9') || u == '_';
}

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// The word arrives with both % signs and only ASCII units, so narrowing each unit to char keeps
// its value.
PlaceholderFit FitOfWord(TemplateKind kind, QStringView word) {
  // Every placeholder is short ASCII; a longer word is none of them.
  char bytes[32];
  if (word.size() > qsizetype(sizeof bytes)) return PlaceholderFit::kUnknown;
  for (qsizetype i = 0; i < word.size(); ++i) bytes[i] = static_cast<char>(word[i].unicode());
  return FitOf(kind, std::string_view(bytes, static_cast<std::size_t>(word.size())));
}

// Colours. The palette gives the text, its background and the accents;
// each style's colour is moved in lightness, away from the background,
// until it reads on it, so light and dark themes both stay legible.

QColor Mix(const QColor& a, const QColor& b, double share_of_b) {
  // Straight-line blend per channel: share 0 gives a, 1 gives b, 0.5 the midpoint.
  const auto mix = [share_of_b](double x, double y) { return x + (y - x) * share_of_b; };
  return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                          static_cast<float>(mix(a.greenF(), b.greenF())),
                          static_cast<float>(mix(a.blueF(), b.blueF())));
}

// Each step keeps 85% of the distance to white (on a dark background) or black; there are at most
// 20 steps, after which 0.85^20 ≈ 0.039 of it is left, so an unreachable ratio still ends.
QColor Readable(QColor color, const QColor& background, double ratio) {
  const bool dark_background = Luminance(background) < 0.18;
  for (int step = 0; step < 20 && Contrast(color, background) < ratio; ++step)
    color = Mix(color, dark_background ? QColor(Qt::white) : QColor(Qt::black), 0.15);
  return color;
}

constexpr double kTextContrast = 4.5;   // as body text needs
constexpr double kQuietContrast = 3.0;  // mark-up, which is read less

// The block state carried from one line to the next.
enum LineState : int { kText = 0, kInComment, kInTag, kInDoubleQuotes, kInSingleQuotes };

// Tag names may hold -, : and . as well, as in "xsl:value-of".
bool IsTagNameChar(QChar c) {
  const char16_t u = c.unicode();
  return IsWordChar(c) || u == '-' || u == ':' || u == '.';
}

// Any run of these inside a tag is one attribute name or unquoted value.
bool IsAttributeChar(QChar c) {
  const char16_t u = c.unicode();
  return !c.isSpace() && u != '>' && u != '/' && u != '=' && u != '"' && u != '\'' && u != '<';
}

}  // namespace

// Scans for %, a letter, word characters and a closing %. E.g. "%C3%A9": "%C3%" is closed but its
// two characters are hex, so it is taken for a URL escape and skipped; "%A9" has no closing %.
QList<PlaceholderWord> FindPlaceholderWords(QStringView line, TemplateKind kind) {
  QList<PlaceholderWord> words;
  const qsizetype n = line.size();
  qsizetype at = line.indexOf(u'%');
  while (at >= 0) {
    qsizetype end = at + 1;
    if (end < n && IsAsciiLetter(line[end])) {
      while (end < n && IsWordChar(line[end])) ++end;
      const bool closed = end < n && line[end] == u'%';
      const bool url_escape = end - at == 3 && IsHexDigit(line[at + 1]) && IsHexDigit(line[at + 2]);
      if (closed && !url_escape) {
        const qsizetype length = end + 1 - at;
        words.append({at, length, FitOfWord(kind, line.sliced(at, length))});
        // Resuming past the closing %, so "%a%b%" gives only "%a%".
        at = line.indexOf(u'%', end + 1);
        continue;
      }
    }
    // Not a placeholder: the search moves one character on, so its closing % may open one, as in
    // "%1%name%" giving "%name%".
    at = line.indexOf(u'%', at + 1);
  }
  return words;
}

// A line's share of the document's counts, taken back when the line goes.
class TemplateHighlighter::LineCounts : public QTextBlockUserData {
 public:
  explicit LineCounts(std::shared_ptr<Counts> total) : total_(std::move(total)) {}
  // Set(0, 0) takes this line's share back out of the total.
  ~LineCounts() override { Set(0, 0); }

  // Adds only the difference: a line going from 2 unknown to 1 lowers the total by 1.
  void Set(int unknown, int other_kind) {
    total_->unknown += unknown - unknown_;
    total_->otherKind += other_kind - other_kind_;
    unknown_ = unknown;
    other_kind_ = other_kind;
  }

 private:
  // Shared, so the total lives as long as any line's data holding it.
  std::shared_ptr<Counts> total_;
  int unknown_ = 0;
  int other_kind_ = 0;
};

TemplateHighlighter::TemplateHighlighter(TemplateKind kind, const QPalette& palette,
                                         QTextDocument* document)
    : QSyntaxHighlighter(document), kind_(kind) {
  SetPalette(palette);
}

void TemplateHighlighter::SetPalette(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const QColor text = palette.color(QPalette::Text);
  const auto style = [this](Style s) -> QTextCharFormat& { return formats_[int(s)]; };
  // Cleared first, so nothing set for the previous palette survives into the new one.
  for (QTextCharFormat& format : formats_) format = QTextCharFormat();

  style(Style::kTag).setForeground(
      Readable(Mix(text, palette.color(QPalette::Link), 0.6), base, kQuietContrast));
  style(Style::kAttribute)
      .setForeground(
          Readable(Mix(text, palette.color(QPalette::LinkVisited), 0.5), base, kQuietContrast));
  // Comments are faded toward the background instead of made to read, and go without a contrast
  // check.
  style(Style::kComment).setForeground(Mix(text, base, 0.45));
  style(Style::kComment).setFontItalic(true);

  QTextCharFormat& filled = style(Style::kFilled);
  filled.setForeground(Readable(palette.color(QPalette::Highlight), base, kTextContrast));
  filled.setFontWeight(QFont::Bold);

  // Left as written in the page: a warning, in amber, underlined with dashes.
  const QColor amber = Readable(QColor(0xd0, 0x80, 0x00), base, kTextContrast);
  QTextCharFormat& other = style(Style::kOtherKind);
  other.setForeground(amber);
  other.setUnderlineStyle(QTextCharFormat::DashUnderline);
  other.setUnderlineColor(amber);

  // No placeholder at all: an error, in red, with a wavy line.
  const QColor red = Readable(QColor(0xe0, 0x20, 0x20), base, kTextContrast);
  QTextCharFormat& unknown = style(Style::kUnknown);
  unknown.setForeground(red);
  unknown.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  unknown.setUnderlineColor(red);

  // New colours are no change of the text: the document must not report
  // one, or the editor would take it for unsaved changes. Highlighting all
  // now also ends the full highlighting Qt would otherwise run later, from
  // the event loop: from here on every change is highlighted as it happens.
  const QSignalBlocker quiet(document());
  rehighlight();
}

const QTextCharFormat& TemplateHighlighter::StyleFormat(Style style) const {
  return formats_[int(style)];
}

// Markup is formatted first so a placeholder's format, set afterwards, wins inside a tag or
// attribute value.
void TemplateHighlighter::highlightBlock(const QString& text) {
  HighlightMarkup(text);

  int unknown = 0, other_kind = 0;
  for (const PlaceholderWord& word : FindPlaceholderWords(text, kind_)) {
    Style style = Style::kFilled;
    if (word.fit == PlaceholderFit::kOtherKind) {
      style = Style::kOtherKind;
      ++other_kind;
    } else if (word.fit == PlaceholderFit::kUnknown) {
      style = Style::kUnknown;
      ++unknown;
    }
    setFormat(int(word.start), int(word.length), formats_[int(style)]);
  }

  // A line with no data yet gets some only once it holds a problem; a line that had some gets Set
  // even with zeros, bringing its share back to 0.
  auto* counts = static_cast<LineCounts*>(currentBlockUserData());
  if (!counts) {
    if (unknown == 0 && other_kind == 0) return;
    counts = new LineCounts(counts_);
    // The block takes ownership of the data.
    setCurrentBlockUserData(counts);
  }
  counts->Set(unknown, other_kind);
}

void TemplateHighlighter::HighlightMarkup(const QString& text) {
  const QTextCharFormat& tag = formats_[int(Style::kTag)];
  const QTextCharFormat& attribute = formats_[int(Style::kAttribute)];
  const QTextCharFormat& comment = formats_[int(Style::kComment)];
  const qsizetype n = text.size();
  // -1 (no state yet, as on the first line) counts as plain text.
  int state = previousBlockState() < 0 ? kText : previousBlockState();
  bool after_equals = false;  // an unquoted attribute value follows
  qsizetype i = 0;
  while (i < n) {
    switch (state) {
      case kInComment: {
        // A comment runs to "-->" or to the end of the line, staying open for the next line.
        const qsizetype end = text.indexOf(QLatin1String("-->"), i);
        const qsizetype stop = end < 0 ? n : end + 3;
        setFormat(int(i), int(stop - i), comment);
        i = stop;
        if (end >= 0) state = kText;
        break;
      }
      case kText: {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0) {
          i = n;
          break;
        }
        if (QStringView(text).sliced(open).startsWith(QLatin1String("<!--"))) {
          setFormat(int(open), 4, comment);
          i = open + 4;
          state = kInComment;
          break;
        }
        qsizetype end = open + 1;
        // Allows "</", "<!" and "<?" before the name, as in "<!DOCTYPE".
        if (end < n && (text[end] == u'/' || text[end] == u'!' || text[end] == u'?')) ++end;
        if (end >= n || !IsAsciiLetter(text[end])) {
          i = open + 1;  // a "<" in the text, as in "a < b"
          break;
        }
        while (end < n && IsTagNameChar(text[end])) ++end;
        setFormat(int(open), int(end - open), tag);
        i = end;
        state = kInTag;
        after_equals = false;
        break;
      }
      case kInTag: {
        const QChar c = text[i];
        if (c == u'>') {
          setFormat(int(i), 1, tag);
          ++i;
          state = kText;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'>') {
          setFormat(int(i), 2, tag);
          i += 2;
          state = kText;
        } else if (c == u'"' || c == u'\'') {
          state = c == u'"' ? kInDoubleQuotes : kInSingleQuotes;
          after_equals = false;
          ++i;
        } else if (c == u'=') {
          after_equals = true;
          ++i;
        } else if (IsAttributeChar(c)) {
          qsizetype end = i;
          while (end < n && IsAttributeChar(text[end])) ++end;
          // A name is coloured, an unquoted value after = is not: in width=100 only "width".
          if (!after_equals) setFormat(int(i), int(end - i), attribute);
          after_equals = false;
          i = end;
        } else {
          ++i;
        }
        break;
      }
      case kInDoubleQuotes:
      case kInSingleQuotes: {
        // With no closing quote on this line, the value goes on into the next.
        const qsizetype end = text.indexOf(state == kInDoubleQuotes ? u'"' : u'\'', i);
        i = end < 0 ? n : end + 1;
        if (end >= 0) state = kInTag;
        break;
      }
      // Any unknown state restarts as text.
      default:
        state = kText;
        break;
    }
  }
  // The state left here is where the next line starts; when it changes, QSyntaxHighlighter goes on
  // to highlight that line too.
  setCurrentBlockState(state);
}

}  // namespace bm
