/*
 * Tests ColorButton against a ScriptedWindowSystem in four ways: how it parses decimal colour
 * text, when change() is raised, the picker round trip, and where the swatch paints red, green and
 * blue. Each case builds its own button, so no colour or signal count carries over from one case
 * to the next.
 */
#include "window_services/color_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/scripted_window_system.h"

namespace bm {
namespace {

using testing::ScriptedWindowSystem;

// Only plain decimal digits with optional spaces around them are taken. Signs, hex forms, tabs,
// inner spaces and values above 16777215 are refused, and a refused text leaves the colour at 100.
TEST(ColorButtonTest, TakesDecimalTextWithSpacesAround) {
  const struct {
    const char* text;
    bool taken;
    // Every case starts from 100, so a refused text is shown by the colour still being 100
    // afterwards.
    std::int32_t color;  // after the call, starting from 100
  } cases[] = {
      {"255", true, 255},
      {" 16777215 ", true, 16777215},
      {"   0", true, 0},
      {"000000255", true, 255},
      {"16777216", false, 100},
      {"-1", false, 100},
      {"+5", false, 100},
      {"", false, 100},
      {"   ", false, 100},
      {"12a", false, 100},
      {"0x10", false, 100},
      {"1 2", false, 100},
      {"\t7", false, 100},
      {"99999999999999999999999", false, 100},
      {"&HFF", false, 100},
  };
  ScriptedWindowSystem ws;
  for (const auto& c : cases) {
    ColorButton button(ws);
    // Setting 100 before the spy is attached keeps this setup change out of the count.
    ASSERT_TRUE(button.setColor(100));
    QSignalSpy changes(&button, &ColorButton::change);
    EXPECT_EQ(button.setColorText(QString::fromLatin1(c.text)), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(button.color(), c.color) << '"' << c.text << '"';
    // change() is expected once only when the text is taken and the colour really differs. None of
    // the taken cases here parses to 100, so each taken case expects one change.
    EXPECT_EQ(changes.count(), c.taken && c.color != 100 ? 1 : 0) << '"' << c.text << '"';
  }
}

// A new button starts at 16777215. Setting the same value again raises nothing, and out-of-range
// values are refused without touching the colour or raising change().
TEST(ColorButtonTest, ChangeFollowsRealChangesOnly) {
  ScriptedWindowSystem ws;
  ColorButton button(ws);
  EXPECT_EQ(button.color(), 16777215);
  QSignalSpy changes(&button, &ColorButton::change);
  EXPECT_TRUE(button.setColor(16777215));
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(button.setColor(0));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(button.setColor(16777216));
  EXPECT_FALSE(button.setColor(-5));
  EXPECT_EQ(button.color(), 0);
  EXPECT_EQ(changes.count(), 1);
}

// Each click opens the picker through the window system. By its use here, AnswerColor queues the
// picker's next answer, and colorStarts records the colour each picker opened with.
TEST(ColorButtonTest, PickerStartsAtTheColourAndItsAnswerIsTaken) {
  ScriptedWindowSystem ws;
  ColorButton button(ws);
  // The button needs a real size so the simulated click lands inside it.
  button.resize(49, 17);
  QSignalSpy changes(&button, &ColorButton::change);

  // A cancelled picker (nullopt) must leave both the colour and the change count as they were.
  ws.AnswerColor(std::nullopt);  // cancelled
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(button.color(), 16777215);
  EXPECT_EQ(changes.count(), 0);

  ws.AnswerColor(255);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(button.color(), 255);
  EXPECT_EQ(changes.count(), 1);

  ws.AnswerColor(255);  // the same colour again: nothing changes
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(changes.count(), 1);

  // The third picker opened at 255, the colour the second answer set, which shows that each picker
  // starts from the current colour.
  EXPECT_EQ(ws.colorStarts, (std::vector<std::int32_t>{16777215, 16777215, 255}));
  EXPECT_TRUE(ws.AllAnswered());
}

// The program stores colours as 0xBBGGRR. For 0x123456 the swatch shows red 0x56, green 0x34 and
// blue 0x12.
TEST(ColorButtonTest, SwatchShowsRedInTheLowByte) {
  const struct {
    std::int32_t color;
    QColor shown;
  } cases[] = {
      {255, QColor(255, 0, 0)},
      {255 * 256, QColor(0, 255, 0)},
      {255 * 65536, QColor(0, 0, 255)},
      {0x123456, QColor(0x56, 0x34, 0x12)},
  };
  ScriptedWindowSystem ws;
  for (const auto& c : cases) {
    EXPECT_EQ(ColorButton::ToQColor(c.color), c.shown) << c.color;
    ColorButton button(ws);
    button.resize(49, 17);
    button.setColor(c.color);
    // The centre pixel of the grabbed image is taken to lie inside the swatch, away from the
    // button's frame.
    const QImage image = button.grab().toImage();
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(centre).rgb(), c.shown.rgb()) << c.color;
  }
}

}  // namespace
}  // namespace bm
