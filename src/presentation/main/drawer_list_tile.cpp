/*
 * Lays out a menu entry once, in the constructor, for either the expanded or the collapsed menu,
 * and paints a background only when it was built as selected. Neither state can change afterwards,
 * so showing another selection takes new tiles. A left-button release inside the tile goes through
 * click(), which runs the stored callback.
 */
#include "presentation/main/drawer_list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/platform.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/surface.h"

namespace zelvora {

DrawerListTile::DrawerListTile(QString title, QString iconAsset, std::function<void()> press,
                               bool selected, QString group, bool showTitle, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      press_(std::move(press)),
      selected_(selected),
      group_(std::move(group)),
      showTitle_(showTitle) {
  setObjectName(QStringLiteral("DrawerListTile"));
  setCursor(Qt::PointingHandCursor);
  const bool phone = Platform::isPhone();
  const int iconSize = phone ? 20 : 24;
  const QColor light(0xFD, 0xFD, 0xFE);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(showTitle_ ? 16 : 0, kPadding, 8, kPadding);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(AppIcons::tinted(iconAsset, light, QSize(iconSize, iconSize)));
  icon->setFixedSize(iconSize, iconSize);
  if (showTitle_) {
    row->addWidget(icon);
    titleLabel_ = new QLabel(title_.toUpper(), this);
    titleLabel_->setObjectName(QStringLiteral("title"));
    QFont font = titleLabel_->font();
    font.setPixelSize(phone ? 14 : 16);
    titleLabel_->setFont(font);
    titleLabel_->setStyleSheet(QStringLiteral("color: #FDFDFE;"));
    row->addWidget(titleLabel_, 1);
  } else {
    row->addStretch();
    row->addWidget(icon);
    row->addStretch();
    setToolTip(title_.toUpper());
  }
}

void DrawerListTile::setPadding(int vertical) {
  if (vertical == padding_) return;
  padding_ = vertical;
  // Starts from the current margins so that the left and right ones, which depend on whether the
  // title shows, stay as the constructor set them.
  QMargins m = layout()->contentsMargins();
  m.setTop(vertical);
  m.setBottom(vertical);
  layout()->setContentsMargins(m);
}

void DrawerListTile::click() {
  if (press_) {
    // The local copy keeps the callable alive even if the call destroys this tile and its
    // `press_`.
    const auto press = press_;  // pressing may rebuild the menu
    press();
  }
}

void DrawerListTile::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter p(this);
  Surface::Style style;
  style.fill = PersonalColors::instance().bgColorPers().toQColor();
  style.corners = Corners{20, 0, 0, 20};
  Surface::paint(p, QRectF(rect()).adjusted(5, 0, 0, 0), style);
}

void DrawerListTile::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the tile does not count, so dragging off it before letting go cancels the
  // tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    click();
    // Leaves at once: click() may have destroyed the tile, so no member may be used after it.
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
