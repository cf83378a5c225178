// Typing any text into a widget in a window test. QTest::keyClicks knows
// ASCII only; other characters arrive as key events carrying their text,
// as an input method delivers them.
#ifndef BRINDLEMARK_TESTS_TYPE_TEXT_H_
#define BRINDLEMARK_TESTS_TYPE_TEXT_H_

#include <QTest>
#include <QWidget>

namespace bm::testing {

inline void TypeText(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      // A pair of surrogates is one character, typed at once.
      const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
      i += length - 1;
    }
  }
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_TYPE_TEXT_H_
