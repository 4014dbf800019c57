/*
 * Draws one attendance record as a grid of three columns with three lines each. textsOf first
 * turns the record into nine ready strings, with the helpers putting a dash where a value is
 * missing, and paintCard then only measures and places them. Keeping the texts apart from the
 * painting lets them be read without a painter.
 */
#include "presentation/gestion_presences/widgets/presence_card.h"

#include <QPainter>

#include "core/translation_store.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/date_format.h"

namespace zelvora {

QString hoursText(const std::optional<double>& hours) {
  return QString::number(hours.value_or(0), 'f', 1) + QStringLiteral(" H");
}

QString timeText(const std::optional<DateTime>& at) {
  if (!at) return QStringLiteral("-");
  return QString::fromStdString(getLocalFormatTime().format(at->toLocal()));
}

QString orDash(const std::optional<std::string>& text) {
  if (!text || text->empty()) return QStringLiteral("-");
  return QString::fromStdString(*text);
}

// The first index is the column and the second the line, the same order in which paintCard reads
// them.
PresenceCard::Texts PresenceCard::textsOf(const Presence& r) {
  Texts t;
  const auto label = [](const char* text) { return QString::fromStdString(zelvora::tr(text)); };
  t.columns[0][0] = label("Débuté à");
  t.columns[0][1] = orDash(r.checkInAdresse);
  t.columns[0][2] = timeText(r.checkInAt);
  t.columns[1][0] = label("Terminé à");
  t.columns[1][1] = orDash(r.checkOutAdresse);
  t.columns[1][2] = timeText(r.checkOutAt);
  t.columns[2][0] = label("Heure cumulée journalière");
  t.columns[2][1] = r.createAt ? QString::fromStdString(getLocalFormatDateTime1().format(
                                     r.createAt->toLocal()))
                               : QStringLiteral("-");
  // Checked here because hoursText turns an empty value into "0.0 H", which would look like a day
  // with no hours worked.
  t.columns[2][2] = r.heureCumuleDuJour ? hoursText(r.heureCumuleDuJour) : QStringLiteral("-");
  return t;
}

void PresenceCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                             const QStyleOptionViewItem& option) const {
  const Presence* record = recordOf<Presence>(index);
  // Returning before any drawing leaves the row blank.
  if (!record || record->deleteAt) return;
  const Texts texts = textsOf(*record);
  // Whole-pixel division: a card 320 wide gives a step of 106, and each column is 100 wide, which
  // keeps 6 pixels free before the next one.
  const int width = card.width() / 3;
  QFont base = option.font;
  for (int c = 0; c < 3; ++c) {
    const QRect column(card.left() + c * width, card.top(), width - 6, card.height());
    const int line = column.height() / 3;
    for (int l = 0; l < 3; ++l) {
      QFont font = base;
      font.setPixelSize(l == 0 ? 12 : 11);
      font.setBold(l == 0);
      const QRect box(column.left(), column.top() + l * line, column.width(), line);
      // Headings, times and dates are written smaller (never below the smallest
      // readable size) rather than shortened; only an address (what the user
      // typed) may be.
      const bool address = l == 1 && c < 2;
      const QString& text = texts.columns[c][l];
      // Shrinks one pixel at a time from 12 or 11 and stops at the first size that fits or at the
      // floor, so a short text keeps its full size.
      while (!address && font.pixelSize() > card_paint::kSmallestPixels &&
             QFontMetrics(font).horizontalAdvance(text) > box.width()) {
        font.setPixelSize(font.pixelSize() - 1);
      }
      p.setPen(l == 0 ? QColor(0x13, 0x13, 0x13) : QColor(0x49, 0x4C, 0x5D));
      if (!address && QFontMetrics(font).horizontalAdvance(text) > box.width()) {
        // Still too wide: on lines broken at the spaces.
        p.setFont(font);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        continue;
      }
      p.setFont(font);
      // Any text but an address fits its box by now, so the eliding only ever cuts an address.
      p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
    }
  }
}

}  // namespace zelvora
