/*
 * Shows one set of pictures as a quilt of four tiles and runs a callback when it is tapped.
 * showSet fills the state: fromUrls_ says whether the tiles come from stored addresses, which are
 * fetched through the picture cache at each paint, or from picked files, whose pixmaps are loaded
 * once into files_. paintEvent reads that state and takes its rectangles from tiles.
 */
#include "presentation/gestion_catalogues/widgets/picture_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "presentation/core/components/picture_cache.h"

namespace zelvora {
namespace {

constexpr qreal kGap = 4;
const QColor kGridTile{0xE9, 0xEB, 0xF0};
const QColor kIcon{0x9E, 0x9E, 0x9E};

// A camera with a plus, 50 across, centred in `tile` (smaller in a tile too
// small for it).
void paintAddPhoto(QPainter& p, const QRectF& tile) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The icon is drawn at full size in tiles of 60 or more on the shorter side and shrinks below
  // that, never growing: a side of 30 gives 0.5.
  const qreal scale = std::min(1.0, std::min(tile.width(), tile.height()) / 60.0);
  // Moves the origin to the tile's centre before scaling, so the icon shrinks towards the centre
  // and all coordinates below are relative to it.
  p.translate(tile.center());
  p.scale(scale, scale);
  const QPointF at(0, 0);
  p.setPen(QPen(kIcon, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF body(at.x() - 22, at.y() - 12, 40, 30);
  QPainterPath outline;
  outline.addRoundedRect(body, 5, 5);
  p.drawPath(outline);
  p.drawRect(QRectF(body.left() + 10, body.top() - 6, 14, 6));
  p.drawEllipse(QPointF(body.center().x() - 1, body.center().y() + 1), 8, 8);
  // The plus, upper right.
  const QPointF plus(at.x() + 20, at.y() - 18);
  p.drawLine(plus - QPointF(7, 0), plus + QPointF(7, 0));
  p.drawLine(plus - QPointF(0, 7), plus + QPointF(0, 7));
  p.restore();
}

}  // namespace

PictureGrid::PictureGrid(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setFixedHeight(180);
  setMinimumWidth(120);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pictures_ = new PictureCache([this] { update(); }, this);
}

// Splits the width into four columns and the height into two rows. For 300 by 180 a column is 72
// and a row 88: the large tile is 148 by 180, the small ones start at 152 and 228, and the wide
// one is 148 by 88 at (152, 92), ending flush at 300.
std::array<QRectF, 4> PictureGrid::tiles(const QRectF& area) {
  const qreal column = (area.width() - 3 * kGap) / 4;
  const qreal row = (area.height() - kGap) / 2;
  const qreal x2 = area.left() + 2 * (column + kGap);
  const qreal x3 = area.left() + 3 * (column + kGap);
  const qreal y1 = area.top() + row + kGap;
  return {QRectF(area.left(), area.top(), 2 * column + kGap, area.height()),
          QRectF(x2, area.top(), column, row), QRectF(x3, area.top(), column, row),
          QRectF(x2, y1, 2 * column + kGap, row)};
}

void PictureGrid::showSet(const record::TextList& urls, const std::optional<Files>& picked) {
  sources_.clear();
  // Empties all four pixmaps, so a smaller pick leaves no picture of the previous one behind.
  files_ = {};
  fromUrls_ = urls && !urls->empty();
  if (fromUrls_) {
    for (const std::string& url : *urls) sources_.push_back(QString::fromStdString(url));
  } else if (picked) {
    for (const auto& file : *picked) sources_.push_back(QString::fromStdString(file.string()));
    // Only the first four files are loaded, as there are no more tiles; sources_ still holds the
    // full list. Loading here spares paintEvent from reading files.
    for (std::size_t i = 0; i < files_.size() && i < sources_.size(); ++i) {
      files_[i] = QPixmap(sources_[i]);
    }
  }
  update();
}

// Any index outside the set gives an empty string, so paintEvent can ask for all four tiles even
// when there are fewer pictures.
QString PictureGrid::tileSource(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < sources_.size() ? sources_[i] : QString();
}

void PictureGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto boxes = tiles(QRectF(rect()));
  for (int i = 0; i < 4; ++i) {
    const QPixmap picture =
        fromUrls_ ? pictures_->picture(tileSource(i)) : files_[static_cast<std::size_t>(i)];
    PictureCache::paintCovering(p, boxes[static_cast<std::size_t>(i)], picture, kGridTile, 0);
    // Painted after the picture so that the icon lies on top, on filled tiles too.
    paintAddPhoto(p, boxes[static_cast<std::size_t>(i)]);
  }
}

void PictureGrid::mouseReleaseEvent(QMouseEvent* event) {
  // The widget that took the press also gets the release, even outside its bounds. Testing the
  // position lets the user cancel a tap by sliding off the grid.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    if (onTap_) onTap_();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvora
