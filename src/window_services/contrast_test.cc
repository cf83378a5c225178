#include "window_services/contrast.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(ContrastTest, KnownRatios) {
  const QColor black(0, 0, 0), white(255, 255, 255);
  EXPECT_DOUBLE_EQ(Contrast(black, white), 21.0);
  EXPECT_DOUBLE_EQ(Contrast(white, black), 21.0);
  EXPECT_DOUBLE_EQ(Contrast(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
  // The grey that just reaches 4.5 on white, as the WCAG examples give it.
  EXPECT_NEAR(Contrast(QColor(0x76, 0x76, 0x76), white), 4.54, 0.01);
  EXPECT_DOUBLE_EQ(Luminance(white), 1.0);
  EXPECT_DOUBLE_EQ(Luminance(black), 0.0);
}

}  // namespace
}  // namespace bm
