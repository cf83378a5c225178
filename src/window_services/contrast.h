// How well one colour reads on another, by the WCAG 2 measure: the ratio of
// their relative luminances, from 1 (the same) to 21 (black on white).
#ifndef BRINDLEMARK_WINDOW_SERVICES_CONTRAST_H_
#define BRINDLEMARK_WINDOW_SERVICES_CONTRAST_H_

#include <QColor>

namespace bm {

/// The relative luminance of `color`, from 0 (black) to 1 (white).
double Luminance(const QColor& color);

/// The contrast ratio of two colours, in either order.
double Contrast(const QColor& a, const QColor& b);

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_CONTRAST_H_
