/*
 * Checks the rounding of twips to pixels and that the client height leaves out the menu bar.
 */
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

TEST(WindowUnitsTest, WindowClientAreaLiesBelowTheMenuBar) {
  QMainWindow window;
  window.menuBar()->addMenu("&File");
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int menu = window.menuBar()->height();
  ASSERT_GT(menu, 0);
  EXPECT_EQ(ClientHeight(window), 300 - menu);

  window.menuBar()->hide();
  EXPECT_EQ(ClientHeight(window), 300);
}

}  // namespace
}  // namespace bm
