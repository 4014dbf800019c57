#pragma once

#include <QPixmap>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/record/record_ops.h"

namespace zelvora {

class PictureCache;

// One set of pictures of the creation form: four tiles in a quilt, 180 high
// (a large one on the left, two small ones and a wide one on the right),
// each under an add-a-photo icon. The tiles show the set's stored pictures
// when it has some, else the files picked for it, else a plain ground. A tap
// anywhere runs the pick action.
class PictureGrid : public QWidget {
  Q_OBJECT

 public:
  using Files = std::vector<std::filesystem::path>;

  explicit PictureGrid(std::function<void()> onTap, QWidget* parent = nullptr);

  // What the tiles show: the stored addresses, else the picked files.
  void showSet(const record::TextList& urls, const std::optional<Files>& picked);
  // What tile `i` shows: an address, a file, or "" for a plain tile.
  QString tileSource(int i) const;

  // The four tiles within `area`, 4 apart.
  static std::array<QRectF, 4> tiles(const QRectF& area);

  QSize sizeHint() const override { return {300, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  PictureCache* pictures_ = nullptr;
  bool fromUrls_ = false;
  std::vector<QString> sources_;
  std::array<QPixmap, 4> files_;
};

}  // namespace zelvora
