#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

namespace zelvora {

class NetworkImage;

// A square that shows a picture (a local file or an address) over the base
// colour with an image icon over it; a tap runs its action.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  PictureBox(int side, std::function<void()> onTap, QWidget* parent = nullptr);

  // The picture at an address (http or https); the empty text shows none.
  void setAddress(const QString& address);
  // A local picture file shown in place of the address; empty drops it.
  void setFile(const QString& file);
  QString address() const { return address_; }

  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int side_;
  std::function<void()> onTap_;
  QString address_;
  QPixmap local_;
  NetworkImage* image_ = nullptr;
  QWidget* icon_ = nullptr;
};

}  // namespace zelvora
