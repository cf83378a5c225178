#include "window_services/window_units.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

namespace bm {
namespace {

TEST(WindowUnitsTest, TwipsToPixels) {
  const struct {
    int twips, px;
  } cases[] = {{0, 0}, {15, 1}, {7815, 521}, {3855, 257}, {4365, 291}, {7, 0}, {8, 1}, {-15, -1}};
  for (const auto& c : cases) EXPECT_EQ(Px(c.twips), c.px) << c.twips;
}

TEST(WindowUnitsTest, NonClientHeightInEachUnit) {
  // A window 300 px high whose client area is 260 px: 40 px of frame,
  // title bar and menu bar, which is 600 twips.
  const WindowScale twips;
  const struct {
    std::optional<ScaleUnit> unit;
    WindowScale scale;
    float expected;
  } cases[] = {
      {std::nullopt, twips, 600},  // the window's own unit
      {ScaleUnit::kTwips, twips, 600},
      {ScaleUnit::kPixels, twips, 40},
      {ScaleUnit::kPoints, twips, 30},
      {ScaleUnit::kCharacters, twips, 2.5f},
      {ScaleUnit::kInches, twips, 600.0f / 1440},
      {ScaleUnit::kMillimetres, twips, 600.0f / 1440 * 25.4f},
      {ScaleUnit::kCentimetres, twips, 600.0f / 1440 * 2.54f},
      {std::nullopt, {ScaleUnit::kPixels, 0}, 40},
      // A user scale that calls the client area 1000 units high: the 3900
      // twips of client area are 1000 units, so 600 twips are 153.85 units.
      {std::nullopt, {ScaleUnit::kUser, 1000}, 600.0f * 1000 / 3900},
      {ScaleUnit::kUser, {ScaleUnit::kTwips, 1000}, 600.0f * 1000 / 3900},
      // A given unit wins over the window's user scale.
      {ScaleUnit::kTwips, {ScaleUnit::kUser, 1000}, 600},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(NonClientHeight(300, 260, c.scale, c.unit), c.expected, 1e-3)
        << "unit " << (c.unit ? int(*c.unit) : -1) << " scale " << int(c.scale.unit);
  }
}

TEST(WindowUnitsTest, UserScaleWithoutClientAreaGivesZero) {
  // Minimised: no client area to convert by.
  EXPECT_EQ(NonClientHeight(300, 0, {ScaleUnit::kUser, 1000}), 0.0f);
  EXPECT_EQ(NonClientHeight(300, 0, {}, ScaleUnit::kUser), 0.0f);
  EXPECT_EQ(NonClientHeight(300, 0, {}, ScaleUnit::kTwips), 4500.0f);
}

TEST(WindowUnitsTest, WindowClientAreaLiesBelowTheMenuBar) {
  QMainWindow window;
  window.menuBar()->addMenu("&File");
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int menu = window.menuBar()->height();
  ASSERT_GT(menu, 0);
  EXPECT_EQ(ClientHeight(window), 300 - menu);
  const int frame = window.frameGeometry().height() - window.height();
  EXPECT_FLOAT_EQ(NonClientHeight(window), float((frame + menu) * kTwipsPerPixel));
  EXPECT_FLOAT_EQ(NonClientHeight(window, ScaleUnit::kPixels), float(frame + menu));

  window.menuBar()->hide();
  EXPECT_EQ(ClientHeight(window), 300);
}

}  // namespace
}  // namespace bm
