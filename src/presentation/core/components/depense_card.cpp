/*
 * Paints an expense as a card and turns actions on its parts into menus, a delete confirmation or
 * page callbacks. Painting, clickable areas and tooltips all take their rectangles from
 * `geometryOf`, so what is drawn and what reacts stay aligned. A menu choice sets its value on a
 * copy of the expense, passes through `updateSigned` to record the approver, and ends in
 * `onUpdate`. The menus and the confirmation share `popover_`, which keeps a second one from
 * opening over the first.
 */
#include "presentation/core/components/depense_card.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/log.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/color_for.h"
#include "presentation/core/date_format.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/popover.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/x_button.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

constexpr int kBadgeHeight = 22;
constexpr int kBadgeGap = 6;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;

// A badge's text with the menu arrow when the menu opens.
QString badgeText(const QString& label, bool withArrow) {
  // The arrow is part of the text, so a badge has to be measured and painted with the same
  // `withArrow` or it will be cut.
  return withArrow ? label + QStringLiteral(" \u25BE") : label;
}

QFont badgeFont() {
  return card_paint::font(card_paint::kSmallestPixels, QFont::Light);
}

// The 20 extra pixels cover the 12 that `paintBadge` takes off for its side margins and leave 8
// spare, so a badge at its natural width is not elided.
int badgeWidth(const QFont& font, const QString& text) {
  return QFontMetrics(font).horizontalAdvance(text) + 20;
}

// The colours come from `label` and the drawing from `text`: the text may end with the menu arrow,
// which must not take part in the colour lookup.
void paintBadge(QPainter& p, const QRect& at, const QString& label, const QString& text,
                const QFont& font) {
  QPainterPath path;
  path.addRoundedRect(QRectF(at), 6, 6);
  p.fillPath(path, card_paint::badgeColor(label));
  p.setFont(font);
  p.setPen(statusInk(label));
  p.drawText(at.adjusted(6, 0, -6, 0), Qt::AlignCenter,
             QFontMetrics(font).elidedText(text, Qt::ElideRight, at.width() - 12));
}

void paintButton(QPainter& p, const QRect& at, const QString& label, const QColor& fill,
                 const QColor& text, const QFont& font) {
  QPainterPath path;
  // The half-pixel inset keeps the 1-pixel outline inside `at`.
  path.addRoundedRect(QRectF(at).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, fill);
  p.setPen(QPen(QColor(0, 0, 0, 40), 1));
  p.drawPath(path);
  p.setFont(font);
  p.setPen(text);
  // `geometryOf` measures the capitals "MODIFER" and "SUPPRIMER"; a new caption has to change
  // there too.
  p.drawText(at, Qt::AlignCenter, label.toUpper());
}

// A text on at most two lines of `at`, centred, cut with an ellipsis.
void paintTwoLines(QPainter& p, const QRect& at, const QString& text) {
  const QFontMetrics fm(p.font());
  QString shown = text;
  // Word wrapping wastes room at the end of the first line, so the budget is a little under two
  // full widths. With a width of 100 and an average character of 6, a text over 194 pixels is cut
  // to 182.
  if (fm.horizontalAdvance(text) > 2 * at.width() - fm.averageCharWidth()) {
    shown = fm.elidedText(text, Qt::ElideRight, 2 * at.width() - 3 * fm.averageCharWidth());
  }
  p.drawText(at, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

// With nobody signed in, returns an empty account and leaves `*id` as it was, so the caller must
// initialise it. An account without an id gives 0.
UserAccountEmbedded signedInCopy(std::int64_t* id) {
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  if (!me) return {};
  *id = me->id.value_or(0);
  return record::fromMap<UserAccountEmbedded>(record::toMap(*me));
}

}  // namespace

// The route's access is read once, here; a later change of role needs a new delegate.
DepenseCard::DepenseCard(Callbacks callbacks, const std::string& route, QObject* parent)
    : ActionCardDelegate(parent),
      callbacks_(std::move(callbacks)),
      access_(Routes::haveRoleAccess(route)) {}

// A missing state counts as EN_ATTENTTE, the same default as in `stateLabel`, so the buttons agree
// with the badge.
bool DepenseCard::actionsShown(const Depense& depense) const {
  return access_ ||
         depense.depenseState.value_or(DemandeDepenseState::EN_ATTENTTE) ==
             DemandeDepenseState::EN_ATTENTTE;
}

QString DepenseCard::typeLabel(const Depense& d) {
  return labelOf(d.depenseType.value_or(DepenseType::OTHER));
}
QString DepenseCard::stateLabel(const Depense& d) {
  return labelOf(d.depenseState.value_or(DemandeDepenseState::EN_ATTENTTE));
}
QString DepenseCard::recurrenceLabel(const Depense& d) {
  return labelOf(d.recurrencePeriod.value_or(RecurrencePeriod::AUCUNE));
}

// A null user is accepted: the names are left blank and the role reads as EMPLOYER. `paintCard`
// relies on this for an expense without a requester.
QString DepenseCard::personText(const UserAccountEmbedded* user) {
  const std::string first = user ? user->firstName.value_or("") : "";
  const std::string last = user ? user->lastName.value_or("") : "";
  const UserRole role = user && user->role ? *user->role : UserRole::EMPLOYER;
  return QString::fromStdString(" " + first + " " + last + " (") + labelOf(role) +
         QStringLiteral(")");
}

DepenseCard::Geometry DepenseCard::geometryOf(const QRect& card, const Depense& depense) const {
  Geometry g;
  const QFont font = badgeFont();
  const bool arrows = menusEnabled();
  // These must be the very strings and font that `paintCard` uses, arrows included.
  const int widths[3] = {badgeWidth(font, typeLabel(depense)),
                         badgeWidth(font, badgeText(stateLabel(depense), arrows)),
                         badgeWidth(font, badgeText(recurrenceLabel(depense), arrows))};
  // Narrow cards share their width out; each badge keeps at least a third.
  const int room = card.width() - 2 * kBadgeGap;
  const int total = widths[0] + widths[1] + widths[2];
  int x = card.left();
  QRect* rects[3] = {&g.type, &g.state, &g.recurrence};
  for (int i = 0; i < 3; ++i) {
    // When the badges do not fit, each is scaled by room / total. For a card 212 wide, room is
    // 200; natural widths of 100, 80 and 120 total 300 and become 66, 53 and 80. Rounding down
    // keeps the sum within the room.
    const int w = total <= room ? widths[i] : room * widths[i] / total;
    *rects[i] = QRect(x, card.top(), w, kBadgeHeight);
    x += w + kBadgeGap;
  }
  if (actionsShown(depense)) {
    const QFont buttonFont = card_paint::font(12, QFont::DemiBold);
    // The buttons are placed from the right edge inwards, so "Modifer" takes the corner when there
    // is no `onDelete`. QRect's right and bottom are the last pixels inside, hence the + 1: with
    // right at 299 and a width of 90, the button covers 210 to 299 and the next one ends at 201,
    // leaving the gap of 8.
    int right = card.right();
    const int top = card.bottom() - kButtonHeight + 1;
    if (callbacks_.onDelete) {
      const int w = QFontMetrics(buttonFont).horizontalAdvance(QStringLiteral("SUPPRIMER")) + 24;
      g.remove = QRect(right - w + 1, top, w, kButtonHeight);
      right -= w + kButtonGap;
    }
    if (callbacks_.onEdit) {
      const int w = QFontMetrics(buttonFont).horizontalAdvance(QStringLiteral("MODIFER")) + 24;
      g.edit = QRect(right - w + 1, top, w, kButtonHeight);
    }
  }
  return g;
}

void DepenseCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                            const QStyleOptionViewItem&) const {
  const Depense* depense = recordOf<Depense>(index);
  // A deleted expense paints nothing, and `actionAreas` gives it no areas either.
  if (depense == nullptr || depense->deleteAt) return;
  const Geometry g = geometryOf(card, *depense);
  const bool arrows = menusEnabled();
  const QFont font = badgeFont();
  paintBadge(p, g.type, typeLabel(*depense), typeLabel(*depense), font);
  paintBadge(p, g.state, stateLabel(*depense), badgeText(stateLabel(*depense), arrows), font);
  paintBadge(p, g.recurrence, recurrenceLabel(*depense),
             badgeText(recurrenceLabel(*depense), arrows), font);

  const QColor dark(0x13, 0x13, 0x13);
  const QColor grey(0x6B, 0x6B, 0x75);
  // From the top of the card, the label starts at 30, the comment at 49, the date at 66, the
  // headings at 87 and the values at 105, ending at 137. The buttons hang from the bottom edge, so
  // an inner height under 165 would make them overlap the values.
  int y = card.top() + kBadgeHeight + 8;
  const QFont bold = card_paint::font(14, QFont::Bold);
  p.setFont(bold);
  p.setPen(dark);
  const QString label = QString::fromStdString(depense->label.value_or(""));
  p.drawText(QRect(card.left(), y, card.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(bold).elidedText(label, Qt::ElideRight, card.width()));
  y += 19;
  const QFont small = card_paint::font(11);
  if (depense->commentaire && !depense->commentaire->empty()) {
    p.setFont(small);
    p.setPen(grey);
    p.drawText(QRect(card.left(), y, card.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(QString::fromStdString(*depense->commentaire),
                                              Qt::ElideRight, card.width()));
  }
  // Advances even without a comment, so the date and the table keep their place on every card.
  y += 17;
  p.setFont(small);
  p.setPen(grey);
  // An expense without a creation date shows the current time.
  const DateTime created = depense->createAt.value_or(Clock::now());
  p.drawText(QRect(card.left(), y, card.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(getLocalFormatDateTime1().format(created)));
  y += 21;

  // The table: headings, then the amount and the two people.
  const int column = card.width() / 3;
  const QStringList headings{QStringLiteral("Somme"), QStringLiteral("Depense par"),
                             QStringLiteral("Aprouve par")};
  p.setFont(card_paint::font(11, QFont::DemiBold));
  p.setPen(dark);
  for (int i = 0; i < 3; ++i) {
    p.drawText(QRect(card.left() + i * column, y, column, 16), Qt::AlignCenter, headings[i]);
  }
  y += 18;
  const QRect amount(card.left(), y, column, 32);
  p.setFont(card_paint::font(12, QFont::Bold));
  p.setPen(dark);
  p.drawText(amount, Qt::AlignHCenter | Qt::AlignTop,
             StatCard::amountText(depense->sommeDepense.value_or(0),
                                  SessionView::current().currencyCode()));
  p.setFont(small);
  p.setPen(dark);
  paintTwoLines(p, QRect(card.left() + column, y, column, 32), personText(depense->neededBy.get()));
  // The approver's cell stays blank until there is one, whereas the requester's is always painted.
  if (depense->validateBy) {
    paintTwoLines(p, QRect(card.left() + 2 * column, y, column, 32),
                  personText(depense->validateBy.get()));
  }

  const QFont buttonFont = card_paint::font(12, QFont::DemiBold);
  // An empty rectangle already carries the decision of `actionsShown` and of the callbacks, so
  // neither is tested again.
  if (!g.edit.isEmpty()) {
    paintButton(p, g.edit, QStringLiteral("Modifer"), AppColors::primaryMain.toQColor(), dark,
                buttonFont);
  }
  if (!g.remove.isEmpty()) {
    paintButton(p, g.remove, QStringLiteral("Supprimer"), XButton::deleteRed(),
                QColor(0xFD, 0xFD, 0xFE), buttonFont);
  }
}

std::vector<ActionCardDelegate::Area> DepenseCard::actionAreas(const QRect& card,
                                                             const QModelIndex& index) const {
  const Depense* shown = recordOf<Depense>(index);
  if (shown == nullptr || shown->deleteAt) return {};
  const Geometry g = geometryOf(card, *shown);
  std::vector<Area> areas;
  // The names are the ones `runAction` compares, so both must change together. The type badge has
  // no area because it opens no menu.
  if (menusEnabled()) {
    areas.push_back({QStringLiteral("state"), g.state});
    areas.push_back({QStringLiteral("recurrence"), g.recurrence});
  }
  if (!g.edit.isEmpty()) areas.push_back({QStringLiteral("edit"), g.edit});
  if (!g.remove.isEmpty()) areas.push_back({QStringLiteral("remove"), g.remove});
  return areas;
}

bool DepenseCard::runAction(const QString& action, const QModelIndex& index,
                            QAbstractItemView* view, const QRect& at) {
  const Depense* shown = recordOf<Depense>(index);
  if (view == nullptr || shown == nullptr) return false;
  // Menus and the confirmation answer after this function has returned, when the model may have
  // replaced its record; they work on this copy, not on `shown`.
  const Depense depense = *shown;
  if (action == QLatin1String("state")) {
    openValueMenu(view, at, depense, 200, stateLabel(depense), &DepenseCard::chooseState);
  } else if (action == QLatin1String("recurrence")) {
    openValueMenu(view, at, depense, 220, recurrenceLabel(depense), &DepenseCard::chooseRecurrence);
  } else if (action == QLatin1String("edit")) {
    // Not tested for null: `geometryOf` gives the button a rectangle only when `onEdit` is set,
    // and calling an empty std::function throws. The "remove" action rests on `onDelete` in the
    // same way.
    callbacks_.onEdit(depense);
  } else if (action == QLatin1String("remove")) {
    openDeleteConfirmation(view, at, depense);
  } else {
    return false;
  }
  return true;
}

bool DepenseCard::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                            const QStyleOptionViewItem& option, const QModelIndex& index) {
  const Depense* shown = recordOf<Depense>(index);
  if (event->type() == QEvent::ToolTip && shown != nullptr) {
    // The row's rectangle is reduced to the inner card first, as `geometryOf` expects; with the
    // raw row the tooltips would sit beside the badges.
    const Geometry g = geometryOf(cardRectOf(option.rect), *shown);
    QString tip;
    if (g.state.contains(event->pos())) tip = QStringLiteral("changer le status");
    if (g.recurrence.contains(event->pos())) tip = QStringLiteral("Récurrence de la dépense");
    if (!tip.isEmpty()) {
      QToolTip::showText(event->globalPos(), tip, view);
      return true;
    }
  }
  return RecordCardDelegate::helpEvent(event, view, option, index);
}

// The expense comes by value, so the model's record keeps its old state until the page handles
// `onUpdate`.
void DepenseCard::chooseState(Depense depense, DemandeDepenseState state) const {
  depense.depenseState = state;
  updateSigned(std::move(depense));
}

void DepenseCard::chooseRecurrence(Depense depense, RecurrencePeriod period) const {
  depense.recurrencePeriod = period;
  updateSigned(std::move(depense));
}

void DepenseCard::updateSigned(Depense depense) const {
  if (!callbacks_.onUpdate) return;
  std::int64_t id = 0;
  // `signedInCopy` fills `id`, so it must run before the next line reads it. The account and its
  // id are replaced together; with nobody signed in they become an empty account and 0.
  depense.validateBy = std::make_shared<UserAccountEmbedded>(signedInCopy(&id));
  depense.validateByAccountId = id;
  callbacks_.onUpdate(depense);
}

template <class E>
void DepenseCard::openValueMenu(QAbstractItemView* view, const QRect& at, const Depense& depense,
                                int width, const QString& current,
                                void (DepenseCard::*choose)(Depense, E) const) {
  if (popover_) return;
  const auto values = enumValues<E>();
  QStringList labels;
  // Labels and values share one order, and the index the menu returns picks the value. Sorting or
  // filtering the labels alone would store the wrong one.
  for (const auto v : values) labels << labelOf(v);
  // The delegate may be destroyed while the menu is open; the choice is then dropped.
  QPointer<DepenseCard> self(this);
  // Each menu gets its own anchor widget, released by the last callback below.
  QWidget* anchor = newCardAnchor(view, at);
  popover_ = openCardMenu(
      anchor, QStringLiteral("DepenseCardMenu"), labels, width, card_paint::badgeColor(current),
      [self, depense, values, choose](int i) {
        if (self) (self.data()->*choose)(depense, values[static_cast<std::size_t>(i)]);
      },
      [anchor] { anchor->deleteLater(); });
}

void DepenseCard::openDeleteConfirmation(QAbstractItemView* view, const QRect& at,
                                         const Depense& depense) {
  if (popover_) return;
  // The callback and the expense are copied into the button, so confirming does not depend on this
  // delegate still being there.
  const Callback onDelete = callbacks_.onDelete;
  // The card's button is only painted, so a real one is laid over it in the viewport to run the
  // confirmation.
  auto* button = new DeleteButton([onDelete, depense] { onDelete(depense); }, std::nullopt,
                                  new QWidget(), view->viewport());
  button->setGeometry(at);
  button->show();
  button->openConfirmation();
  // Read after `openConfirmation`, which is what opens the popover.
  popover_ = button->popover();
  if (popover_) {
    connect(popover_, &QObject::destroyed, button, &QObject::deleteLater);
  } else {
    button->deleteLater();
  }
}

}  // namespace zelvora
