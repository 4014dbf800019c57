#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace zelvora {

// A picture from the network drawn over a colour, covering a circle or a
// rounded square. Until the picture has come (or when it never comes) the
// colour shows alone. Only http and https addresses are fetched, through
// the shared picture store.
class NetworkImage : public QWidget {
  Q_OBJECT

 public:
  enum class Shape { circle, rounded };

  NetworkImage(const QString& url, const QColor& background, QSize size, Shape shape,
               qreal radius = 10, QWidget* parent = nullptr);
  ~NetworkImage() override;

  QString url() const { return url_.toString(); }
  bool hasPicture() const { return !picture_.isNull(); }
  // A picture to show instead of the network one (the application's logo).
  void setPicture(const QPixmap& picture);
  QColor background() const { return background_; }
  void setBackground(const QColor& background);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QUrl url_;
  QColor background_;
  Shape shape_;
  qreal radius_;
  QPixmap picture_;
};

}  // namespace zelvora
