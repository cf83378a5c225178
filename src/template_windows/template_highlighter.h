// Highlighting of a template in the editor: HTML tags and their attributes
// in quiet colours, comments dimmed, and every "%WORD%" in one of three
// styles by what a run does with it in this kind of template: filled, left
// as written because only the other kind fills it, or no placeholder at all.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_HIGHLIGHTER_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_HIGHLIGHTER_H_

#include <QList>
#include <QPalette>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <memory>

#include "generator/placeholders.h"
#include "library/template_kind.h"

namespace bm {

/// One "%WORD%" in a line of a template.
struct PlaceholderWord {
  qsizetype start = 0;   // of its opening "%" in the line
  qsizetype length = 0;  // both "%" included
  PlaceholderFit fit = PlaceholderFit::kUnknown;
};

/// The "%WORD%"s of one line, left to right, judged for a template of
/// `kind`. A word is "%", a letter, any further letters, digits and "_",
/// then "%". Two hexadecimal digits between the signs are a URL escape
/// ("%C3%A9"), not a word. The "%" that closes a word opens none.
QList<PlaceholderWord> FindPlaceholderWords(QStringView line, TemplateKind kind);

/// A word the editor reports: the run leaves it in the page as written.
constexpr bool IsProblem(PlaceholderFit fit) { return fit != PlaceholderFit::kFilled; }

class TemplateHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  enum class Style { kTag, kAttribute, kComment, kFilled, kOtherKind, kUnknown };

  /// Highlights `document`, a template of `kind`, at once and on every change.
  TemplateHighlighter(TemplateKind kind, const QPalette& palette, QTextDocument* document);

  /// Takes the colours from `palette` and highlights the whole text again.
  void SetPalette(const QPalette& palette);
  /// The character format of a style under the current palette.
  const QTextCharFormat& StyleFormat(Style style) const;

  /// The document's words that no run fills, and those only the other kind fills.
  int unknownCount() const { return counts_->unknown; }
  int otherKindCount() const { return counts_->otherKind; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  struct Counts {
    int unknown = 0;
    int otherKind = 0;
  };
  class LineCounts;

  void HighlightMarkup(const QString& text);

  TemplateKind kind_;
  std::array<QTextCharFormat, 6> formats_;
  // Shared with every line's counts, which may outlive the highlighter.
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_HIGHLIGHTER_H_
