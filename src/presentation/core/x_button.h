#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <optional>

#include "presentation/core/app_colors.h"
#include "presentation/core/surface.h"

namespace zelvora {

// The named settings of the four XButton factories.
struct XButtonPrimaryOptions {
  Corners borderRadius = Corners::all(8);
  QWidget* endIcon = nullptr;  // the button takes it over
  qreal fontSize = 12;
  std::optional<qreal> height;
  QIcon startIcon;
  std::optional<qreal> width;
};
struct XButtonSecondaryOptions {
  std::optional<qreal> width;
};
struct XButtonDeleteOptions {
  std::optional<QColor> disableColor;
  bool enabled = true;
  qreal fontSize = 12;
  std::optional<qreal> height;
  std::optional<qreal> width;
};
struct XButtonPrimaryFullOptions {
  QColor background = AppColors::primaryMain.toQColor();
  QColor borderColor = AppColors::primaryMain.toQColor();
  Corners borderRadius = Corners::all(8);
  std::optional<QColor> disableColor;
  bool enabled = true;
  QWidget* endIcon = nullptr;  // the button takes it over
  qreal fontSize = 12;
  std::optional<qreal> height;
  QColor textColor{0x13, 0x13, 0x13};
  std::optional<qreal> width;
};

// The application's button: its label in capitals, between an optional start
// icon and an optional end control, on a rounded fill with an optional border.
// Built only through the four factories; a tap on an enabled button runs its
// action once, a disabled one is drawn in its disabled colour and runs nothing.
class XButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(bool labelWhole READ labelWhole)

 public:
  using Action = std::function<void()>;

  static constexpr QColor kDarkText{0x13, 0x13, 0x13};
  static constexpr QColor kDefaultDisabled{0x86, 0x87, 0x93};

  using PrimaryOptions = XButtonPrimaryOptions;
  using SecondaryOptions = XButtonSecondaryOptions;
  using DeleteOptions = XButtonDeleteOptions;
  using PrimaryFullOptions = XButtonPrimaryFullOptions;

  // Fill and border primaryMain, dark label.
  static XButton* primary(Action onTap, const QString& label, PrimaryOptions options = {});
  // Fill and border secondary, dark label, radius 8, size 12.
  static XButton* secondary(Action onTap, const QString& label, SecondaryOptions options = {});
  // Red at 70 % opacity, no border, light label, radius 8.
  static XButton* deleteButton(Action onTap, const QString& label, DeleteOptions options = {});
  // Every colour chosen by the caller; takes the whole width it is given.
  static XButton* primaryFull(Action onTap, const QString& label, PrimaryFullOptions options = {});

  // The red of the delete button, at 70 % opacity.
  static QColor deleteRed();

  QString label() const { return text(); }
  QColor background() const { return background_; }
  QColor borderColor() const { return borderColor_; }
  QColor textColor() const { return textColor_; }
  QColor disableColor() const { return disableColor_; }
  qreal fontSize() const { return fontSize_; }
  Corners borderRadius() const { return corners_; }
  // The fill drawn now: background while enabled, disableColor otherwise.
  QColor currentFill() const { return isEnabled() ? background_ : disableColor_; }
  QWidget* endIcon() const { return endIcon_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // True when the label shows whole at the present size: on one line, or
  // wrapped at its spaces where the button is narrower than the line.
  bool labelWhole() const;
  // Lets a layout narrow the button down to where its label still shows whole
  // wrapped at its spaces (at its fixed height, if it has one).
  void allowWrapping();
  // Makes it a save button: from a click (or Enter) until the save it starts
  // ends (SaveHold), further clicks run nothing; the second press of a double
  // click is no click at all.
  void runsSaves() { runsSaves_ = true; }
  // True while a save it started goes on.
  bool saving() const { return saving_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct Look {
    QColor background;
    QColor borderColor;
    QColor textColor;
    QColor disableColor;
    Corners corners;
    qreal fontSize = 12;
    QIcon startIcon;
    QWidget* endIcon = nullptr;
    std::optional<qreal> width;
    std::optional<qreal> height;
    bool enabled = true;
  };

  XButton(Action onTap, const QString& label, const Look& look);

  QFont labelFont() const;
  int startIconSize() const;
  // The label's room: the box less padding and icons; `vertical` is the padding above and below.
  QRectF labelRoom(qreal vertical) const;
  // How the label is drawn in `room`: one line, wrapped, or cut short.
  enum class LabelFit { line, wrapped, elided };
  LabelFit labelFit() const;
  void tap();

  Action onTap_;
  bool runsSaves_ = false;
  bool saving_ = false;
  QColor background_;
  QColor borderColor_;
  QColor textColor_;
  QColor disableColor_;
  Corners corners_;
  qreal fontSize_ = 12;
  QIcon startIcon_;
  QPointer<QWidget> endIcon_;
};

}  // namespace zelvora
