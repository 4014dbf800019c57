#pragma once

#include <QString>

#include "domain/models/presence.h"
#include "presentation/core/record_card_delegate.h"

namespace zelvora {

// One history line of the attendance page: arrival, end of service and the
// day's hours. The history holds no deleted record; one would draw empty.
class PresenceCard final : public RecordCardDelegate {
  Q_OBJECT

 public:
  using RecordCardDelegate::RecordCardDelegate;

  // The three columns' lines: label, address or date, time or hours.
  struct Texts {
    QString columns[3][3];
  };
  static Texts textsOf(const Presence& record);

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  int cardHeight() const override { return 116; }
};

// The hours as "8.5 H": one decimal, 0.0 H when empty.
QString hoursText(const std::optional<double>& hours);
// "HH:mm" of the instant, "-" when empty.
QString timeText(const std::optional<DateTime>& at);
// The text, "-" when empty.
QString orDash(const std::optional<std::string>& text);

}  // namespace zelvora
