#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include "domain/models/client.h"
#include "presentation/core/popover.h"

namespace zelvora {

// A phone number that opens the contact pop-over (call, WhatsApp, e-mail
// when an address is given): as small text, or as a chip 35 high in
// `chipColor` with a phone icon at its end.
class ContactChip : public QWidget {
  Q_OBJECT

 public:
  ContactChip(QString phone, std::optional<QString> email, std::optional<QColor> chipColor,
              bool textOnly, QWidget* parent = nullptr);

  QString phone() const { return phone_; }
  bool textOnly() const { return textOnly_; }
  Popover* popover() const { return popover_; }
  void openMenu();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString phone_;
  std::optional<QString> email_;
  QColor chipColor_;
  bool textOnly_;
  QPointer<Popover> popover_;
};

// A client's `telephone`, with its e-mail address in the menu.
class MenuClient : public ContactChip {
  Q_OBJECT

 public:
  MenuClient(const Client& client, std::optional<QColor> chipColor, bool textOnly,
             QWidget* parent = nullptr);
};

// The width of a card's chip of `phone`: `preferred`, or more where the
// number needs it (a number is never shortened).
int contactChipWidth(const QString& phone, int preferred);

// The chip of `phone` at the top right of a contact card (client, supplier,
// collaborator): two fifths of the card's width kept between 120 and 170
// (contactChipWidth), 35 high.
QRect contactCardChip(const QRect& card, const QString& phone);
// A contact card's "Modifier" (84 wide) and "Supprimer" (`removeWidth` wide)
// at its bottom left, 28 high and 11 apart.
std::pair<QRect, QRect> contactCardButtons(const QRect& card, int removeWidth);

// Paints the chip of `phone` in `rect` (cards draw it this way).
void paintContactChip(QPainter& p, const QRect& rect, const QString& phone, const QColor& fill);

}  // namespace zelvora
