#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "presentation/gestion_taches/controllers/tache_controller.h"

namespace zelvora {

// The planning's row of days: "Tout" and ten days, each its day number in
// large bold type over its short weekday name, the selected one in the
// primary colour, and a red count of its tasks on its top right corner.
class DayStrip : public QWidget {
  Q_OBJECT

 public:
  using Tapped = std::function<void(const DayEntry&)>;

  static constexpr int kItemWidth = 52;
  static constexpr int kItemGap = 8;

  explicit DayStrip(Tapped onTap, QWidget* parent = nullptr);

  void setEntries(std::vector<DayEntry> entries);
  const std::vector<DayEntry>& entries() const { return entries_; }
  // The item of entry `i`, in this widget's coordinates.
  QRect itemRect(int i) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Tapped onTap_;
  std::vector<DayEntry> entries_;
};

}  // namespace zelvora
