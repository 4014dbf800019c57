#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <string>

#include "presentation/core/elided_label.h"
#include "presentation/core/popover.h"

namespace zelvora {

// One figure of a statistics grid: the tinted icon, the title, the amount in
// the short compact currency form, and an info icon that opens the
// description.
class StatCard : public QWidget {
  Q_OBJECT

 public:
  StatCard(const QString& icon, const QString& title, const QString& description, double amount,
           const QColor& color, qreal amountSizeDesktop, QWidget* parent = nullptr);

  // A card from a stat card map: "icons", "title", "description", "somme",
  // "color".
  static StatCard* fromMap(const QVariantMap& map, qreal amountSizeDesktop,
                           QWidget* parent = nullptr);

  // The amount in the compact currency form of "fr" with two decimals and
  // the code as the sign, "XFA" without code ("1,50 k XFA").
  static QString amountText(double amount, const std::optional<std::string>& currencyCode);

  QLabel* amountLabel() const { return amount_; }
  ElidedLabel* titleLabel() const { return title_; }
  QToolButton* infoButton() const { return info_; }
  Popover* popover() const { return popover_; }
  QString description() const { return description_; }
  void openDescription();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString description_;
  QColor color_;
  QLabel* amount_ = nullptr;
  ElidedLabel* title_ = nullptr;
  QToolButton* info_ = nullptr;
  QPointer<Popover> popover_;
};

}  // namespace zelvora
