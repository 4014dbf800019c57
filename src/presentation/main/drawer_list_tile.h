#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace zelvora {

// One entry of the side menu: its icon and, when the menu is expanded, its
// title in capitals (a tooltip otherwise); a tap anywhere runs `press`.
class DrawerListTile : public QWidget {
  Q_OBJECT

 public:
  DrawerListTile(QString title, QString iconAsset, std::function<void()> press, bool selected,
                 QString group, bool showTitle, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const QString& group() const { return group_; }
  bool isSelected() const { return selected_; }
  bool showsTitle() const { return showTitle_; }
  // The label as shown; nullptr when collapsed.
  QLabel* titleLabel() const { return titleLabel_; }

  void click();

  // The room above and below the entry's row: kPadding, less where the menu is short.
  static constexpr int kPadding = 8;
  int padding() const { return padding_; }
  void setPadding(int vertical);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  std::function<void()> press_;
  bool selected_;
  QString group_;
  bool showTitle_;
  QLabel* titleLabel_ = nullptr;
  int padding_ = kPadding;
};

}  // namespace zelvora
