#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

namespace zelvora {

// The small line icons the shared components draw themselves.
enum class Glyph {
  search,
  phone,
  calendar,
  clockOutlined,
  print,
  infoOutlined,
  close,
  chevronRight,
  arrowDropDown,
  warning,
  // The sign-in form's field icons (assets/icons/person_outline.svg, lock_outline.svg), drawn
  // without reading or parsing their files.
  personOutline,
  lockOutline,
};

// Icons and pictures: drawn glyphs, and the SVG assets compiled in under
// ":/assets/" (an asset path such as "assets/icons/info-circle.svg" is looked
// up there first, then on disk).
class AppIcons {
 public:
  static QPixmap glyph(Glyph glyph, const QColor& color, int size);
  static QIcon glyphIcon(Glyph glyph, const QColor& color, int size);

  static bool hasAsset(const QString& assetPath);
  // The asset drawn in `size` with every painted pixel in `tint`; a null
  // pixmap when there is no such asset.
  static QPixmap tinted(const QString& assetPath, const QColor& tint, QSize size);
  // The asset in its own colours, scaled to cover `size` and cut to it; a null
  // pixmap when there is no such asset.
  static QPixmap cover(const QString& assetPath, QSize size);
  // The same drawn straight onto `p` over `area` (no picture in between); false when there is
  // no such asset.
  static bool paintCover(QPainter& p, const QString& assetPath, const QRect& area);
};

}  // namespace zelvora
