// Lets GoogleTest show Qt texts in failure messages as text.
#ifndef BRINDLEMARK_TESTS_QT_PRINT_H_
#define BRINDLEMARK_TESTS_QT_PRINT_H_

#include <QRect>
#include <QString>
#include <ostream>

// Declared inside Qt's namespace (empty when Qt has none) so GoogleTest finds these PrintTo
// overloads by argument-dependent lookup on the Qt type.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// Printed as "(x, y)", for example (3, 4).
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
// Size before corner: a 20 by 10 rectangle whose top left is (5, 6) prints "20 x 10 at (5, 6)".
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ')';
}
QT_END_NAMESPACE

#endif  // BRINDLEMARK_TESTS_QT_PRINT_H_
