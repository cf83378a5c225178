// The main window's pictures under a light and a dark style, and the
// extension box sized to its text.
#include "ui/widget_factory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

#include "tests/main_window_fixture.h"

namespace bm {
namespace {

QPalette Dark() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  return dark;
}

QPalette Light() {
  QPalette light;
  light.setColor(QPalette::Button, QColor(239, 239, 239));
  light.setColor(QPalette::ButtonText, QColor(20, 20, 20));
  return light;
}

// The mean lightness (0-255) of the picture's visible pixels.
int Lightness(const QIcon& icon) {
  const QImage image = icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32);
  long long sum = 0, count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() < 128) continue;
      sum += pixel.lightness();
      ++count;
    }
  }
  return count ? static_cast<int>(sum / count) : -1;
}

// Without a theme of icons, the pictures are drawn in the palette's
// button text colour: light on a dark style, dark on a light one.
TEST(PictureIconTest, ThePictureFollowsThePalette) {
  const QString theme = QIcon::themeName();
  QIcon::setThemeName("brindlemark-no-such-theme");
  for (const Picture picture :
       {Picture::kStart, Picture::kExit, Picture::kOpenFolder, Picture::kBrowse}) {
    SCOPED_TRACE(static_cast<int>(picture));
    EXPECT_GT(Lightness(PictureIcon(picture, Dark())), 180);
    const int on_light = Lightness(PictureIcon(picture, Light()));
    EXPECT_GE(on_light, 0) << "something is drawn";
    EXPECT_LT(on_light, 80);
  }
  QIcon::setThemeName(theme);
}

class MainWindowLookTest : public testing::MainWindowTest {};

TEST_F(MainWindowLookTest, ButtonPicturesFollowTheWindowsPaletteAndTheExtensionFits) {
  const QString theme = QIcon::themeName();
  QIcon::setThemeName("brindlemark-no-such-theme");
  const QPalette before = QApplication::palette();
  // A dark style: the application's palette is set before the window opens.
  QApplication::setPalette(Dark());
  Open();
  for (const char* name : {"cmdStart", "cmdExit", "cmdOpenInput", "cmdBroweInput"})
    EXPECT_GT(Lightness(Find<QToolButton>(name)->icon()), 180) << name;
  QApplication::setPalette(Light());
  Open();
  EXPECT_LT(Lightness(Find<QToolButton>("cmdStart")->icon()), 80);
  QApplication::setPalette(before);
  QIcon::setThemeName(theme);

  // Every choice of the extension box shows whole in its text field.
  const QComboBox* extension = Find<QComboBox>("cmbExtension");
  const QLineEdit* field = extension->lineEdit();
  for (int i = 0; i < extension->count(); ++i) {
    EXPECT_LE(field->fontMetrics().horizontalAdvance(extension->itemText(i)) + 4,
              field->contentsRect().width())
        << extension->itemText(i).toStdString() << " box " << extension->width() << " field "
        << field->width() << " at " << field->x();
  }
}

}  // namespace
}  // namespace bm
