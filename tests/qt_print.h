// Lets GoogleTest show Qt texts in failure messages as text.
#ifndef BRINDLEMARK_TESTS_QT_PRINT_H_
#define BRINDLEMARK_TESTS_QT_PRINT_H_

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

#endif  // BRINDLEMARK_TESTS_QT_PRINT_H_
