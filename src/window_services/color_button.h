// A button that shows a colour as a swatch and lets the user pick another
// through the window system's colour picker.
//
// Its value is a 24-bit colour number with red in the low byte, green in
// the next and blue in the third (0xBBGGRR), from 0 to 16777215.
#ifndef BRINDLEMARK_WINDOW_SERVICES_COLOR_BUTTON_H_
#define BRINDLEMARK_WINDOW_SERVICES_COLOR_BUTTON_H_

#include <QColor>
#include <QPushButton>
#include <cstdint>

namespace bm {

class WindowSystem;

class ColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ColorButton(WindowSystem& window_system, QWidget* parent = nullptr);

  std::int32_t color() const { return color_; }
  /// Sets the colour; raises change() when it differs. False, and nothing
  /// changes, for a value outside 0 to 16777215.
  bool setColor(std::int32_t color);
  /// Sets the colour from decimal text, spaces around the number allowed
  /// (" 255 "). False, and nothing changes, for any other text or a value
  /// out of range.
  bool setColorText(const QString& text);

  /// The screen colour of a colour number.
  static QColor ToQColor(std::int32_t color);

  /// Where the colour is shown: inside what the style keeps for the
  /// button's contents (within its frame and a style sheet's padding).
  QRect swatchRect() const;
  /// The size the button needs for a swatch of at least 16 x 4 pixels
  /// under its style.
  QSize roomNeeded() const;

 signals:
  /// The colour changed, by the user's pick or by the program.
  void change();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Pick();

  WindowSystem& window_system_;
  std::int32_t color_ = 16777215;
};

}  // namespace bm

#endif  // BRINDLEMARK_WINDOW_SERVICES_COLOR_BUTTON_H_
