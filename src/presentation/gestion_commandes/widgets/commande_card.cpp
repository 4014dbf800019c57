/*
 * Paints the order cards of a list view, measures their rows and answers clicks on painted areas.
 * The card's parts are drawn, not widgets: geometryOf gives the rectangles that painting, click
 * areas and the tooltip share, and heightOf has to add up the same parts that paintCard draws.
 * Heights are kept by record id and width, and in a long list an estimate fills in until the
 * record is at hand. A click passes through runAction, which copies the order and opens a menu, a
 * confirmation or the PDF preview; status changes and deletions leave through the callbacks.
 */
#include "presentation/gestion_commandes/widgets/commande_card.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/list/record_list_model.h"
#include "core/log.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/commande_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/date_format.h"
#include "presentation/core/stat_card.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/x_button.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/gestion_commandes/widgets/livraison_dialog.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/card_picture.h"
#include "presentation/core/print_price.h"

namespace zelvora {
namespace {

// Side of the square supplier picture as well as the header's height; the date row starts 6 pixels
// below it.
constexpr int kHeader = 60;
constexpr int kBadgeHeight = 20;
constexpr int kButtonHeight = 28;
constexpr int kLineHeight = 15;  // one text line of the lines table
// Limits how far a long name or quantity can stretch its row: both height functions stop growing
// at five lines.
constexpr int kMaxNameLines = 5;

const QColor kMutedInk(0x6B, 0x6B, 0x75);

QString statusLabel(const Commande& c) {
  // An order without a status counts as EN_COURS, the same fallback chooseStatus uses.
  return labelOf(c.commandeStatus.value_or(CommandeStatus::EN_COURS));
}

QString badgeText(const Commande& c, bool arrow) {
  return arrow ? statusLabel(c) + QStringLiteral(" \u25BE") : statusLabel(c);
}

QString buttonLabel(const Commande& c) {
  // A missing status does not equal ANNULER, so such an order gets the cancel label.
  return c.commandeStatus == CommandeStatus::ANNULER ? QStringLiteral("Supprimer la commande")
                                                     : QStringLiteral("Annuler la commande");
}

std::vector<std::shared_ptr<EquipementEmbedded>> linesOf(const Commande& c) {
  // Copies the pointers, not the lines. The result is never empty, and measuring and painting both
  // go through it, so they agree on the number of rows.
  if (c.equipements && !c.equipements->empty()) return *c.equipements;
  // An order without lines shows one empty row.
  return {std::make_shared<EquipementEmbedded>()};
}

// The columns of the lines table: 2 : 1 : 2 : 2.
std::array<QRect, 4> columnsOf(const QRect& row) {
  const int unit = row.width() / 7;
  // The last column takes what the division leaves over, so the widths add up to the row: 300
  // gives a unit of 42 and columns of 84, 42, 84 and 90.
  const int widths[4] = {2 * unit, unit, 2 * unit, row.width() - 5 * unit};
  std::array<QRect, 4> out;
  int x = row.left();
  for (int i = 0; i < 4; ++i) {
    out[static_cast<std::size_t>(i)] = QRect(x, row.top(), widths[i], row.height());
    x += widths[i];
  }
  return out;
}

// Narrow cards list the summary on three rows instead of three columns.
bool narrowCard(int width) { return width < 330; }
// Narrow cards need three rows of 18, so 54; wide ones a heading of 18 and 34 for two text lines,
// so 52. Painting uses the same steps, so change both together.
int summaryHeight(int width) { return narrowCard(width) ? 3 * 18 : 18 + 34; }

int nameHeight(const QString& name, int width) {
  // The 4 pixels taken off are the 2 pixel inset paintCard leaves on each side of the cell; the
  // lower bound of 1 keeps the width positive on tiny cards.
  const QFontMetrics fm(card_paint::font(11));
  const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width - 4), 10000),
                                  Qt::TextWordWrap | Qt::AlignLeft, name);
  // Rounds up to whole lines: a height of 31 at a spacing of 15 gives (31 + 14) / 15 = 3. The
  // clamp keeps one line for an empty name, and the final 6 pixels are the cell's 3 above and 3
  // below.
  const int lines = std::clamp((r.height() + fm.lineSpacing() - 1) / fm.lineSpacing(), 1,
                               kMaxNameLines);
  return lines * fm.lineSpacing() + 6;
}

QString dateText(const Commande& c) {
  // An order without a creation date shows the current time.
  return QString::fromStdString(getLocalFormatDateTime1().format(c.createAt.value_or(Clock::now())));
}

// A text broken anywhere to `width`, as the quantity cell draws it.
int wrappedHeight(const QString& text, int width) {
  const QFontMetrics fm(card_paint::font(11));
  const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width - 4), 10000),
                                  Qt::TextWrapAnywhere | Qt::AlignLeft, text);
  return std::min(r.height(), kMaxNameLines * fm.lineSpacing()) + 6;
}

UserAccountEmbedded signedInCopy(std::int64_t* id) {
  const auto session = SessionState::shared();
  *id = session->currentUser->id.value_or(0);
  // Converts the signed-in user to the embedded type by way of its map. A current user must exist,
  // since the pointer is dereferenced directly; only a missing id is covered, as 0.
  return record::fromMap<UserAccountEmbedded>(record::toMap(*session->currentUser));
}

// The supplier's products, then the supplier order dialog.
QCoro::Task<> reorder(QPointer<QAbstractItemView> host, Fourniseur supplier) {
  // Stays empty when the fetch throws; the failure is logged and the dialog still opens, without
  // products.
  std::vector<Equipement> products;
  try {
    EquipementServices services;
    products = co_await services.findAllEquipementsByFourniseur(supplier.id.value_or(0));
  } catch (const std::exception& e) {
    logError("findAllEquipementsByFourniseur " + errorText(e));
  }
  // The view can be destroyed while the fetch is suspended, and the guarded pointer is null then.
  if (!host) co_return;
  CommandeFournisseurDialog::open(supplier, std::move(products), host);
}

}  // namespace

CommandeCard::CommandeCard(Callbacks callbacks, const std::string& route,
                           std::shared_ptr<CommandeServices> services, QObject* parent)
    : ActionCardDelegate(parent),
      callbacks_(std::move(callbacks)),
      access_(Routes::haveRoleAccess(route)),
      services_(std::move(services)) {}

// Cards differ in height with their lines, so uniform sizes must be off. Names wrap by width, so a
// resize has to lay the rows out again.
void CommandeCard::installOn(QListView* view) {
  install(view);
  view->setUniformItemSizes(false);
  view->setResizeMode(QListView::Adjust);
}

// Always ends in a bracketed role, which the two-line summary looks for when it splits the text.
// Without a user the names are blank and the role falls back to EMPLOYER.
QString CommandeCard::authorText(const Commande& c) {
  const UserAccountEmbedded* u = c.userAccount.get();
  const std::string first = u ? u->firstName.value_or("") : "";
  const std::string last = u ? u->lastName.value_or("") : "";
  const UserRole role = u && u->role ? *u->role : UserRole::EMPLOYER;
  return QString::fromStdString(" " + first + " " + last + " (") + labelOf(role) +
         QStringLiteral(")");
}

// Has the same shape as the author text, with the phone in the brackets; an order without a
// supplier gives an empty text.
QString CommandeCard::supplierText(const Commande& c) {
  if (!c.fourniseurAccount) return {};
  return QString::fromStdString(" " + c.fourniseurAccount->nom.value_or("") + " (" +
                                c.fourniseurAccount->phone.value_or("") + ")");
}

// Number and unit are joined without a space: 5 and "kg" give "5kg". Missing values count as 0 and
// no unit.
QString CommandeCard::quantityText(const EquipementEmbedded& line) {
  return QString::number(line.qteInitial.value_or(0)) +
         QString::fromStdString(line.unite.value_or(""));
}

// Places the parts from the top down. For a card 300 wide with its top at 0, the date row starts
// at 66, the summary at 66 + 28 + 6 = 100 and the ordered lines at 100 + 54 + 8 + 20 + 18 = 200.
CommandeCard::Geometry CommandeCard::geometryOf(const QRect& card, const Commande& c) const {
  Geometry g;
  g.picture = QRect(card.left(), card.top(), kHeader, kHeader);
  // The phone and the print icon share the date's row, on the right.
  const int dateTop = card.top() + kHeader + 6;
  // right() is the last pixel inside the card, so starting 27 before it makes the 28 wide icon end
  // flush with the edge.
  g.print = QRect(card.right() - 27, dateTop, 28, 28);
  const QString phone = QString::fromStdString(
      c.fourniseurAccount ? c.fourniseurAccount->phone.value_or("") : "");
  const int dateWidth = QFontMetrics(card_paint::font(11)).horizontalAdvance(dateText(c)) + 8;
  // The 40 covers the glyph's 28 pixels in front, 6 behind and a little slack. The upper limit
  // leaves room for the date, the print icon and its gap: a 300 wide card with a date of 100
  // allows 300 - 36 - 100 = 164. The inner max keeps that limit from falling below 60, since
  // std::clamp needs ordered bounds.
  const int phoneWidth =
      std::clamp(QFontMetrics(card_paint::font(12)).horizontalAdvance(phone) + 40, 60,
                 std::max(60, card.width() - 36 - dateWidth));
  g.phone = QRect(g.print.left() - 8 - phoneWidth, dateTop, phoneWidth, 28);
  const int left = g.picture.right() + 10;
  const QFontMetrics badgeMetrics(
      card_paint::font(card_paint::kSmallestPixels, QFont::Light));
  const int badgeWidth = badgeMetrics.horizontalAdvance(badgeText(c, menuEnabled())) + 16;
  g.badge = QRect(left, card.top(), std::min(badgeWidth, card.right() - left), kBadgeHeight);
  g.tableTop = dateTop + 28 + 6;
  // Below the summary come a gap of 8, the title's 20 and the column headings' 18; paintCard walks
  // the same steps.
  g.linesTop = g.tableTop + summaryHeight(card.width()) + 8 + 20 + 18;
  // Without a button the rectangle stays empty, which is what paintCard and actionAreas test for.
  if (buttonShown()) {
    const int w = QFontMetrics(card_paint::font(11, QFont::DemiBold))
                      .horizontalAdvance(buttonLabel(c).toUpper()) +
                  24;
    // The one part placed from the card's bottom, so it is right only when the row has the height
    // heightOf gave.
    g.button = QRect(card.right() - w + 1, card.bottom() - kButtonHeight + 1, w, kButtonHeight);
  }
  return g;
}

int CommandeCard::heightOf(const Commande& c, int width) const {
  // The height of 10000 has no effect on the result: only the button depends on the card's bottom,
  // and its rectangle is not read here.
  const QRect card = cardRectOf(QRect(0, 0, width, 10000));
  const Geometry g = geometryOf(card, c);
  int h = g.linesTop - card.top();
  const int nameWidth = columnsOf(QRect(0, 0, card.width(), 10))[0].width();
  for (const auto& line : linesOf(c)) {
    // The taller of name and quantity sets the row. The quantity column is one unit against the
    // name's two, hence half the width; the extra pixel is the rule drawn under each row.
    h += std::max(nameHeight(QString::fromStdString(line->name.value_or("")), nameWidth),
                  wrappedHeight(quantityText(*line), nameWidth / 2)) +
         1;
  }
  if (buttonShown()) h += 8 + kButtonHeight;
  return h + 2 * kPadding + kGap;
}

namespace {

// The width a row of the order list is measured at: its view's.
int commandeRowWidth(const QStyleOptionViewItem& option) {
  // sizeHint and paintCard both take their width from here, so they look up kept heights under the
  // same key. The view's viewport wins over the option's rectangle, and 400 serves until there is
  // a real width.
  int width = option.rect.width();
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
    width = view->viewport()->width();
  }
  return width > 0 ? width : 400;
}

}  // namespace

QSize CommandeCard::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = commandeRowWidth(option);
  // A short list, or a record at hand: its own height; else the height kept
  // since it was drawn, or an estimate until then.
  const bool shortList = KeptRowHeights::exact(index);
  const Commande* c =
      shortList ? recordOf<Commande>(index) : RecordListModel::peekAt<Commande>(index);
  const std::int64_t id = KeptRowHeights::idOf(index);
  // In a long list a missing record is not an absent row: it keeps its space with the kept or
  // estimated height.
  if (c == nullptr && !shortList) return {width, heights_.at(id, width, estimatedHeight(width))};
  // A deleted order, or a short list's missing record, collapses to height 0, so the row
  // disappears while its index remains.
  if (c == nullptr || c->deleteAt) return {width, 0};
  return {width, keptHeight(*c, id, width)};
}

// Measures the order and stores the result under its id and width; a deleted order is stored as 0.
int CommandeCard::keptHeight(const Commande& c, std::int64_t id, int width) const {
  return heights_.keep(id, width, c.deleteAt ? 0 : heightOf(c, width));
}

int CommandeCard::estimatedHeight(int width) const {
  // Holds the estimate for the last width only, so asking repeatedly at one width measures once
  // and a resize measures anew.
  if (estimate_.first == width) return estimate_.second;
  Commande one;
  // One blank line gives the smallest table a card can show.
  one.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      1, std::make_shared<EquipementEmbedded>());
  estimate_ = {width, heightOf(one, width)};
  return estimate_.second;
}

void CommandeCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                             const QStyleOptionViewItem& option) const {
  const Commande* shown = recordOf<Commande>(index);
  if (shown == nullptr) return;
  if (KeptRowHeights::longList(index)) {
    const std::int64_t id = KeptRowHeights::idOf(index);
    const int width = commandeRowWidth(option);
    // Must be read before keptHeight stores the new value, or the comparison below would never
    // find a difference.
    const int before = heights_.at(id, width, estimatedHeight(width));
    // Laid out with an estimate: laid out again with its own height.
    if (keptHeight(*shown, id, width) != before) {
      // The cast is needed because painting is const and the signal is not. Once the real height
      // is kept, the next paint finds both values equal and the signal is not sent again.
      emit const_cast<CommandeCard*>(this)->sizeHintChanged(index);
    }
  }
  // Tested only after the height update, so that a deleted order in a long list also has its row
  // reduced to 0.
  if (shown->deleteAt) return;
  const Commande& c = *shown;
  const Geometry g = geometryOf(card, c);
  p.setRenderHint(QPainter::Antialiasing);

  // Header: supplier square, badge, name and address, phone, print.
  const std::string nom = c.fourniseurAccount ? c.fourniseurAccount->nom.value_or("") : "";
  card_paint::picture(p, g.picture,
                      {.address = QString::fromStdString(
                           c.fourniseurAccount ? c.fourniseurAccount->profileImage.value_or("")
                                               : ""),
                       .ground = colorFor(nom).toQColor(),
                       .initialOf = QString::fromStdString(nom),
                       .radius = 10},
                      option, index);
  QPainterPath badge;
  badge.addRoundedRect(QRectF(g.badge), 5, 5);
  p.fillPath(badge, card_paint::badgeColor(statusLabel(c)));
  p.setPen(statusInk(statusLabel(c)));
  p.setFont(card_paint::font(card_paint::kSmallestPixels, QFont::Light));
  // geometryOf allowed 16 pixels beyond the text and 12 are taken here, so the label is shortened
  // only when the card's edge limited the badge.
  p.drawText(g.badge.adjusted(6, 0, -6, 0), Qt::AlignCenter,
             QFontMetrics(p.font()).elidedText(badgeText(c, menuEnabled()), Qt::ElideRight,
                                               g.badge.width() - 12));
  const int textLeft = g.badge.left();
  const int textWidth = std::max(10, card.right() - textLeft);
  // Name and address start 22 and 40 pixels below the card's top and end at 58, inside the 60 of
  // the header.
  card_paint::line(p, QRect(textLeft, g.badge.bottom() + 3, textWidth, 18),
                   QString::fromStdString(nom), kDark, 13);
  card_paint::line(p,
                   QRect(textLeft, g.badge.bottom() + 21, textWidth, 18),
                   QString::fromStdString(
                       c.fourniseurAccount ? c.fourniseurAccount->adresse.value_or("") : ""),
                   kDark, 12, 700);
  const QString phone = QString::fromStdString(
      c.fourniseurAccount ? c.fourniseurAccount->phone.value_or("") : "");
  // The pill is drawn without text, because the glyph and the number are placed on it separately.
  card_paint::pill(p, g.phone, AppColors::bgColor.toQColor(), QString(), kDark, 12, 14,
                   QColor(0, 0, 0, 30));
  p.drawPixmap(g.phone.left() + 8, g.phone.top() + 6, AppIcons::glyph(Glyph::phone, kDark, 16));
  card_paint::line(p, g.phone.adjusted(28, 0, -6, 0), phone, kDark, 12);
  p.drawPixmap(g.print.left() + 4, g.print.top() + 4, AppIcons::glyph(Glyph::print, kDark, 20));

  // Date.
  int y = card.top() + kHeader + 6;
  card_paint::line(p, QRect(card.left(), y, std::max(10, g.phone.left() - 6 - card.left()), 28),
                   dateText(c), kMutedInk, 11);

  // Summary: amount, author, supplier.
  y = g.tableTop;
  const QString amount =
      StatCard::amountText(c.montantTotal.value_or(0), SessionView::current().currencyCode());
  const QStringList headings{QStringLiteral("Somme"), QStringLiteral("Commande par"),
                             QStringLiteral("Fourniseur")};
  const QString values[3] = {amount, authorText(c), supplierText(c)};
  if (narrowCard(card.width())) {
    // Measured on the longest of the three labels, so that all values start at the same x.
    const int labelWidth = card_paint::textWidth(headings[1] + QStringLiteral(" :"), 11, 600) + 6;
    for (int i = 0; i < 3; ++i) {
      const QRect row(card.left(), y + i * 18, card.width(), 18);
      card_paint::line(p, row.adjusted(0, 0, -(card.width() - labelWidth), 0),
                       headings[i] + QStringLiteral(" :"), kDark, 11, 600);
      // Trimming removes the leading space authorText and supplierText put in front; the amount
      // alone is larger and bold.
      card_paint::line(p, row.adjusted(labelWidth, 0, 0, 0), values[i].trimmed(), kDark,
                       i == 0 ? 12 : 11, i == 0 ? 700 : 400);
    }
  } else {
    const int third = card.width() / 3;
    p.setPen(kDark);
    p.setFont(card_paint::font(11, QFont::DemiBold));
    for (int i = 0; i < 3; ++i) {
      p.drawText(QRect(card.left() + i * third, y, third, 16), Qt::AlignCenter, headings[i]);
    }
    y += 18;
    p.setFont(card_paint::font(12, QFont::Bold));
    p.drawText(QRect(card.left(), y, third, 34), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               amount);
    p.setFont(card_paint::font(11));
    // Two lines at most; a name too long is shortened, never the phone number
    // after it, which keeps a line of its own.
    const auto twoLines = [&p](const QRect& at, const QString& text) {
      const QFontMetrics fm(p.font());
      // Searching from the end keeps brackets inside a name with the name: " Ab (Sud) (12 34)" is
      // split in front of "(12 34)".
      const qsizetype open =
          text.endsWith(QLatin1Char(')')) ? text.lastIndexOf(QStringLiteral(" (")) : -1;
      // A text that fits on one line, or has no closing bracket part, is drawn whole and left to
      // word wrapping.
      if (open < 0 || fm.horizontalAdvance(text.trimmed()) <= at.width()) {
        QString shown = text;
        // Word wrapping leaves some of the first line unused, so the text is cut a few characters
        // short of two full widths.
        if (fm.horizontalAdvance(text) > 2 * at.width() - fm.averageCharWidth()) {
          shown = fm.elidedText(text, Qt::ElideRight, 2 * at.width() - 3 * fm.averageCharWidth());
        }
        p.drawText(at, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
        return;
      }
      const QRect first(at.left(), at.top(), at.width(), fm.height());
      p.drawText(first, Qt::AlignHCenter | Qt::AlignTop,
                 fm.elidedText(text.left(open).trimmed(), Qt::ElideRight, at.width()));
      p.drawText(first.translated(0, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                 text.mid(open).trimmed());
    };
    twoLines(QRect(card.left() + third, y, third, 34), values[1]);
    // The last column takes the rest of the division: a width of 400 gives 133, 133 and 134.
    twoLines(QRect(card.left() + 2 * third, y, card.width() - 2 * third, 34), values[2]);
  }
  // Counted again from tableTop, because the two branches above leave y at different values.
  y = g.tableTop + summaryHeight(card.width()) + 8;

  // The ordered lines.
  card_paint::line(p, QRect(card.left(), y, card.width(), 18),
                   QStringLiteral("Equipements/ Produits commandes"), kDark, 13, 700);
  y += 20;
  const QStringList columns{QStringLiteral("Nom"), QStringLiteral("Qte"), QStringLiteral("Prix"),
                            QStringLiteral("Total")};
  auto cells = columnsOf(QRect(card.left(), y, card.width(), 16));
  p.setFont(card_paint::font(11, QFont::DemiBold));
  p.setPen(kDark);
  for (int i = 0; i < 4; ++i) {
    p.drawText(cells[static_cast<std::size_t>(i)].adjusted(2, 0, -2, 0),
               Qt::AlignLeft | Qt::AlignVCenter, columns[i]);
  }
  // Skips the 18 pixels reserved for the column headings and continues where geometryOf places the
  // first line.
  y = g.linesTop;
  const auto lines = linesOf(c);
  const int nameWidth = columnsOf(QRect(card.left(), 0, card.width(), 10))[0].width();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const EquipementEmbedded& line = *lines[i];
    const QString name = QString::fromStdString(line.name.value_or(""));
    // Has to stay the same calculation as in heightOf; otherwise the rows would run past the
    // measured card or into the button.
    const int h = std::max(nameHeight(name, nameWidth),
                           wrappedHeight(quantityText(line), nameWidth / 2));
    const QRect row(card.left(), y, card.width(), h);
    // Tints the second, fourth and following even rows to tell the lines apart.
    if (i % 2 == 1) p.fillRect(row, QColor(0x1E, 0x88, 0xE5, 20));
    cells = columnsOf(row);
    p.setPen(kDark);
    p.setFont(card_paint::font(11));
    p.drawText(cells[0].adjusted(2, 3, -2, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               name);
    const double prix = line.prix.value_or(0);
    const double total = price::purchaseLineTotal({line.qteInitial, prix});
    const QString values[3] = {quantityText(line), plainAmount(prix),
                               plainAmount(total)};
    // Column 0 holds the name, so value k goes into cell k + 1.
    for (int k = 0; k < 3; ++k) {
      const QRect cell = cells[static_cast<std::size_t>(k + 1)].adjusted(2, 3, -2, -3);
      // The quantity wraps anywhere, as wrappedHeight measured it. Price and total take no part in
      // the row's height, so they are shortened to one line.
      if (k == 0) {
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, values[k]);
      } else {
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(p.font()).elidedText(values[k], Qt::ElideRight, cell.width()));
      }
    }
    y += h;
    p.fillRect(QRect(card.left(), y, card.width(), 1), QColor(0, 0, 0, 25));
    y += 1;
  }

  if (!g.button.isEmpty()) {
    // The same test as in buttonLabel, so colour and text change together: red for deleting, the
    // primary colour for cancelling.
    const bool remove = c.commandeStatus == CommandeStatus::ANNULER;
    QPainterPath path;
    path.addRoundedRect(QRectF(g.button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, remove ? XButton::deleteRed() : AppColors::primaryMain.toQColor());
    p.setPen(remove ? kLight : kDark);
    p.setFont(card_paint::font(11, QFont::DemiBold));
    p.drawText(g.button, Qt::AlignCenter, buttonLabel(c).toUpper());
  }
}

// The names are those runAction compares against, so a new area needs a branch there. Badge and
// button are listed only when the menu is enabled and the button is shown.
std::vector<ActionCardDelegate::Area> CommandeCard::actionAreas(const QRect& card,
                                                              const QModelIndex& index) const {
  const Commande* shown = recordOf<Commande>(index);
  // A deleted order is not painted, so it offers nothing to click.
  if (shown == nullptr || shown->deleteAt) return {};
  const Geometry g = geometryOf(card, *shown);
  std::vector<Area> areas;
  if (menuEnabled()) areas.push_back({QStringLiteral("status"), g.badge});
  areas.push_back({QStringLiteral("print"), g.print});
  areas.push_back({QStringLiteral("contact"), g.phone});
  if (!g.button.isEmpty()) areas.push_back({QStringLiteral("cancelOrDelete"), g.button});
  return areas;
}

// Returns true once an action name is recognised, even if an open popover makes the opener do
// nothing; an unknown name gives false.
bool CommandeCard::runAction(const QString& action, const QModelIndex& index,
                             QAbstractItemView* view, const QRect& at) {
  const Commande* shown = recordOf<Commande>(index);
  if (view == nullptr || shown == nullptr) return false;
  // A copy, because the menus act later, when the record behind the index may have changed.
  const Commande commande = *shown;
  if (action == QLatin1String("status")) {
    openStatusMenu(view, at, commande);
  } else if (action == QLatin1String("print")) {
    pdfPreviewCommande(commande);
  } else if (action == QLatin1String("contact")) {
    openContact(view, at, commande);
  } else if (action == QLatin1String("cancelOrDelete")) {
    openConfirmation(view, at, commande);
  } else {
    return false;
  }
  return true;
}

bool CommandeCard::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  const Commande* shown = recordOf<Commande>(index);
  if (event->type() == QEvent::ToolTip && shown != nullptr) {
    // Event position and row rectangle are both in viewport coordinates, so the badge can be
    // tested directly.
    if (geometryOf(cardRectOf(option.rect), *shown).badge.contains(event->pos())) {
      QToolTip::showText(event->globalPos(), QStringLiteral("changer le status"), view);
      return true;
    }
  }
  return RecordCardDelegate::helpEvent(event, view, option, index);
}

// Takes the order by value, since it is altered before being passed on.
void CommandeCard::chooseStatus(QAbstractItemView* view, Commande commande,
                                CommandeStatus status) {
  // Read before the status is overwritten; the delivery check below needs the old one.
  const CommandeStatus before = commande.commandeStatus.value_or(CommandeStatus::EN_COURS);
  commande.commandeStatus = status;
  if (callbacks_.onChange) {
    std::int64_t id = 0;
    // The signed-in user becomes the order's user, with the object and the id set together so that
    // they match.
    commande.userAccount = std::make_shared<UserAccountEmbedded>(signedInCopy(&id));
    commande.userAccountId = id;
    callbacks_.onChange(commande);
  }
  // Offers the delivery only on the step into LIVRE: EN_COURS to LIVRE opens it unless
  // commandeLivree already holds, while choosing LIVRE again does not.
  if (status == CommandeStatus::LIVRE && before != CommandeStatus::LIVRE &&
      !commandeLivree(commande)) {
    offerLivraison(view, commande);
  }
}

void CommandeCard::offerLivraison(QAbstractItemView* view, const Commande& commande) {
  startDetached(loadLivraison(view, commande), "livraison");
}

QCoro::Task<> CommandeCard::loadLivraison(QPointer<QAbstractItemView> host, Commande commande) {
  // Delegate and view can both go during the fetch, so each is guarded; the services are copied to
  // a local for the same reason.
  QPointer<CommandeCard> self(this);
  const std::shared_ptr<CommandeServices> services = services_;
  // A failed fetch leaves this empty, and the dialog still opens with rows built from the order
  // and no stored products.
  std::vector<Equipement> stored;
  try {
    EquipementServices products;
    stored = co_await products.findAllEquipementsWithDeleted();
  } catch (const std::exception& e) {
    logError("findAllEquipementsWithDeleted " + errorText(e));
  }
  // Nothing of this object may be touched after the await before this check; livraison_ is a
  // member.
  if (!self || !host) co_return;
  livraison_ = LivraisonDialog::open(host, commande, livraisonRows(commande, stored), services);
}

void CommandeCard::openStatusMenu(QAbstractItemView* view, const QRect& at,
                                  const Commande& commande) {
  // The three openers share popover_, so while one popover is open a click on another area does
  // nothing.
  if (popover_) return;
  const auto statuses = enumValues<CommandeStatus>();
  QStringList labels;
  // Labels keep the order of statuses, so the picked index leads straight back to its status.
  for (const auto s : statuses) labels << labelOf(s);
  QPointer<CommandeCard> self(this);
  QPointer<QAbstractItemView> host(view);
  // The card is only painted, so the menu needs a real widget at the clicked spot; it is removed
  // when the menu's last callback runs.
  QWidget* anchor = newCardAnchor(view, at);
  popover_ = openCardMenu(
      anchor, QStringLiteral("CommandeCardMenu"), labels, 200,
      card_paint::badgeColor(statusLabel(commande)),
      [self, host, commande, statuses](int i) {
        if (self && host) self->chooseStatus(host, commande, statuses[static_cast<std::size_t>(i)]);
      },
      [anchor] { anchor->deleteLater(); });
}

void CommandeCard::openConfirmation(QAbstractItemView* view, const QRect& at,
                                    const Commande& commande) {
  if (popover_) return;
  // The callback is copied into the confirmation, which then does not need the delegate to carry
  // out the deletion.
  const Callback onDelete = callbacks_.onDelete;
  QWidget* anchor = newCardAnchor(view, at);
  popover_ = openDeleteConfirmation(anchor, [onDelete, commande] { onDelete(commande); });
  // The anchor lasts as long as the popover. If none was opened there is no destroyed signal to
  // wait for, so it is removed at once.
  if (popover_) {
    connect(popover_, &QObject::destroyed, anchor, &QObject::deleteLater);
  } else {
    anchor->deleteLater();
  }
}

void CommandeCard::openContact(QAbstractItemView* view, const QRect& at,
                               const Commande& commande) {
  if (popover_) return;
  QWidget* anchor = newCardAnchor(view, at);
  QPointer<QAbstractItemView> host(view);
  // The embedded supplier becomes a full Fourniseur by way of its map; an order without one gets a
  // default record and an empty phone.
  const Fourniseur supplier =
      commande.fourniseurAccount
          ? record::fromMap<Fourniseur>(record::toMap(*commande.fourniseurAccount))
          : Fourniseur{};
  popover_ = openContactMenu(
      anchor, {.phone = QString::fromStdString(supplier.phone.value_or("")),
               .email = std::nullopt,
               .onOrder = [host, supplier] {
                 // The menu may be gone before the products arrive, so reorder runs detached with
                 // its own copies of the supplier and the guarded view.
                 startDetached(reorder(host, supplier), "commander");
               }});
  if (popover_) {
    connect(popover_, &QObject::destroyed, anchor, &QObject::deleteLater);
  } else {
    anchor->deleteLater();
  }
}

}  // namespace zelvora
