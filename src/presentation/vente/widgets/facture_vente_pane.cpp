/*
 * Shows the current sale as an invoice and sends the user's edits back to the controller, which
 * holds the data. The constructor builds the fixed frame once, then binds to the controller's
 * observables; their callbacks rebuild the client picker and the lines from scratch or rewrite the
 * amounts. Picking a client, deleting a line and pressing a save button only call or set the
 * controller, and the display follows from its notifications. Header and line cells carry their
 * column number as a property, from which one pass sizes and hides columns together on each
 * rebuild or resize.
 */
#include "presentation/vente/widgets/facture_vente_pane.h"

#include <QApplication>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

#include "core/detached_task.h"
#include "core/record/record_ops.h"
#include "core/service_locator.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_base.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/select_client_facture.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/core/palette.h"
#include "presentation/core/print_price.h"

namespace zelvora {
namespace {

// Shares of the width for name, quantity, the two unit prices, total and action. The header and
// the lines both use them, so their columns stay aligned.
constexpr int kStretch[6] = {2, 1, 2, 2, 2, 1};
constexpr const char* kColumn = "factureColumn";  // a cell's column in the lines

// Reads the session at each call, so a new currency shows at the next refresh of the amounts. A
// missing or empty code gives XFA.
QString currencyCode() {
  const auto& code = SessionState::shared()->currentStructure->currencyCode;
  return code && !code->empty() ? QString::fromStdString(*code) : QStringLiteral("XFA");
}

QLabel* cell(const QString& text, int pixelSize, int weight, Qt::Alignment align,
             const QColor& color = kDark) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  label->setAlignment(align | Qt::AlignVCenter);
  label->setWordWrap(true);
  label->setMinimumWidth(10);
  // With the horizontal policy Ignored, the text's own width has no say in the layout: the stretch
  // and the minimum width decide, and fitColumns() raises that minimum for the cells of the table.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QString amount(double value) { return plainAmount(value); }

QString money(double value, const QString& code) {
  return amount(value) + QStringLiteral(" ") + code;
}

// A label that keeps its text whole on one line.
QLabel* whole(QLabel* label) {
  label->setWordWrap(false);
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return label;
}

// The name, then the reference on the line below; at most 5 lines.
QString nameText(const Equipement& line) {
  // Only explicit line breaks count, not wrapping. A name of five lines plus a reference makes
  // six: the first five are kept, the fifth gets the ellipsis and the reference is dropped.
  QString text = QString::fromStdString(line.name.value_or(""));
  if (line.codeNPIU && !line.codeNPIU->empty()) {
    text += QStringLiteral("\n") + QString::fromStdString(*line.codeNPIU);
  }
  QStringList lines = text.split('\n');
  if (lines.size() > 5) {
    lines = lines.mid(0, 5);
    lines.last() += QStringLiteral("…");
  }
  return lines.join('\n');
}

}  // namespace

// The controller must not be null here, since its fields and observables are used directly; the
// later methods check for it. The screen size is only passed on when saving.
FactureVentePane::FactureVentePane(VenteController* controller, QSize screenSize, QWidget* parent)
    : QWidget(parent), controller_(controller), screenSize_(screenSize) {
  setObjectName(QStringLiteral("factureVentePane"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("factureVenteCard"));
  card->setStyleSheet(QStringLiteral(
      "#factureVenteCard{background:#FFFFFF;border-radius:10px;border:1px solid #e3e5ea;}"));
  auto* cardBox = new QVBoxLayout(card);
  cardBox->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("factureVenteScroll"));
  // The content follows the width of the viewport, and the horizontal bar is off: whatever is
  // wider than the pane would be out of reach, hence the fitting in fitColumns() and
  // stackWhereNarrow().
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  auto* inside = new QWidget;
  inside->setObjectName(QStringLiteral("factureVenteInside"));
  inside->setStyleSheet(QStringLiteral("#factureVenteInside{background:#FFFFFF;}"));
  scroll->setWidget(inside);
  cardBox->addWidget(scroll);
  outer->addWidget(card);

  auto* v = new QVBoxLayout(inside);
  v->setContentsMargins(8, 10, 8, 12);
  v->setSpacing(8);

  // 1. The client.
  auto* clientRow = new QHBoxLayout;
  clientRow->addStretch(1);
  QLabel* clientCaption = whole(cell(QStringLiteral("Client: "), 13, QFont::Normal, Qt::AlignRight));
  // Holds the caption at its full width when a long client name claims the row.
  clientCaption->setMinimumWidth(clientCaption->sizeHint().width());
  clientRow->addWidget(clientCaption);
  // At least 180 wide, wider for a long name while the pane has room.
  auto* clientHolder = new QWidget;
  clientHolder->setMinimumWidth(180);
  clientBox_ = new QVBoxLayout(clientHolder);
  clientBox_->setContentsMargins(0, 0, 0, 0);
  clientRow->addWidget(clientHolder);
  clientRow->addStretch(1);
  v->addLayout(clientRow);

  // 2. The reference.
  auto* referenceRow = new QHBoxLayout;
  referenceRow->addWidget(whole(cell(QStringLiteral("Facture No: "), 13, QFont::Normal, Qt::AlignLeft)), 0);
  reference_ = cell({}, 13, QFont::Bold, Qt::AlignLeft);
  reference_->setObjectName(QStringLiteral("factureReference"));
  referenceRow->addWidget(reference_, 1);
  v->addLayout(referenceRow);

  // 3. The header of the lines.
  auto* header = new QFrame;
  header->setObjectName(QStringLiteral("factureHeader"));
  header->setStyleSheet(QStringLiteral("#factureHeader{background:#ECEEF2;border-radius:4px;}"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(6, 6, 6, 6);
  headerRow->setSpacing(4);
  const QString titles[6] = {QStringLiteral("Nom"),
                             QStringLiteral("Qte"),
                             QStringLiteral("Prix U(HT)"),
                             QStringLiteral("Prix U"),
                             QStringLiteral("Total TTC(") + currencyCode() + QStringLiteral(")"),
                             QStringLiteral("Action")};
  for (int i = 0; i < 6; ++i) {
    QLabel* head = cell(titles[i], 11, QFont::DemiBold, i == 0 ? Qt::AlignLeft : Qt::AlignCenter);
    // The mark by which fitColumns() pairs this title with the cells below it; a label without it
    // is left alone.
    head->setProperty(kColumn, i);
    headerRow->addWidget(head, kStretch[i]);
    // Kept because showAmounts() rewrites this title with the currency.
    if (i == 4) totalHead_ = head;
  }
  header_ = header;
  // The header can get its final width after the pane's own resizeEvent, so its resizes are
  // watched too.
  header->installEventFilter(this);
  v->addWidget(header);

  // 4. The lines.
  auto* linesHolder = new QWidget;
  linesBox_ = new QVBoxLayout(linesHolder);
  linesBox_->setContentsMargins(0, 0, 0, 0);
  v->addWidget(linesHolder);

  // 5. The amounts.
  fields_ = new QBoxLayout(QBoxLayout::LeftToRight);
  auto* fields = fields_;
  fields->setSpacing(10);
  XTextFieldText* reglement =
      XTextFieldText::full(&controller->reglementField, QStringLiteral("Reglement:"), {}, kDark,
                           {.hintText = QStringLiteral("0"),
                            .keyboardType = KeyboardType::number,
                            .maxLines = 1});
  // The accessor at the end finds the field by this name, as no member points to it; the same goes
  // for the discount field.
  reglement->setObjectName(QStringLiteral("reglementField"));
  XTextFieldText* remise =
      XTextFieldText::full(&controller->remiseField, QStringLiteral("Remise:"), {}, kDark,
                           {.hintText = QStringLiteral("0"),
                            .keyboardType = KeyboardType::number,
                            .maxLines = 1});
  remise->setObjectName(QStringLiteral("remiseField"));
  fields->addWidget(reglement, 1);
  fields->addWidget(remise, 1);
  v->addLayout(fields);
  // "Total:" beside the total, or above it where the pane is too narrow for both.
  totalRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
  totalCaption_ = whole(cell(QStringLiteral("Total:"), 14, QFont::DemiBold, Qt::AlignLeft));
  totalRow_->addWidget(totalCaption_, 0);
  total_ = whole(cell({}, 20, QFont::Black, Qt::AlignRight));
  total_->setObjectName(QStringLiteral("factureTotal"));
  totalRow_->addWidget(total_, 1);
  v->addLayout(totalRow_);
  change_ = whole(cell({}, 14, QFont::DemiBold, Qt::AlignRight, kDeleteRed));
  change_->setObjectName(QStringLiteral("factureChange"));
  v->addWidget(change_, 0, Qt::AlignRight);
  rest_ = whole(cell({}, 14, QFont::DemiBold, Qt::AlignRight, kDeleteRed));
  rest_->setObjectName(QStringLiteral("factureRest"));
  rest_->hide();
  v->addWidget(rest_, 0, Qt::AlignRight);

  // 6. A divider, 7. the buttons.
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color:#E1E1E4;"));
  v->addWidget(divider);
  const QColor fills[4] = {QColor(0x2C, 0x85, 0x1E), PersonalColors::instance().primaryMainPers().toQColor(),
                           QColor(0xFF, 0x9B, 0x00), QColor(0x55, 0x5B, 0x6E)};
  struct Args {
    bool avecFacture, isDevis, nonPaye;
  };
  // Row i goes with fill i, label i and button i. The last button, for example, saves with all
  // three flags true and starts at row 1, column 1 of the grid.
  const Args args[4] = {{false, false, false}, {true, false, false}, {true, true, false},
                        {true, true, true}};
  buttonGrid_ = new QGridLayout;
  QGridLayout* grid = buttonGrid_;
  grid->setSpacing(8);
  for (int i = 0; i < 4; ++i) {
    const Args a = args[i];
    // The flags are captured by value, since the table is local to the constructor and the click
    // comes long after.
    buttons_[i] = XButton::primaryFull(
        [this, a] {
          if (!controller_) return;
          startDetached(controller_->saveCurrentDevis(screenSize_, a.avecFacture, a.isDevis, a.nonPaye),
                        "saveCurrentDevis");
        },
        QString::fromUtf8(kButtons[i]),
        {.background = fills[i], .borderColor = fills[i], .fontSize = 12, .height = 90,
         .textColor = Qt::white});
    buttons_[i]->setObjectName(QStringLiteral("factureButton%1").arg(i));
    buttons_[i]->runsSaves();
    // As narrow as its label wrapped at the spaces, never cut.
    buttons_[i]->allowWrapping();
    // The width comes from the grid, with the button's minimum width as the floor;
    // stackWhereNarrow() reads that same minimum to choose between one and two columns.
    buttons_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    grid->addWidget(buttons_[i], i / 2, i % 2);
  }
  v->addLayout(grid);
  v->addStretch(1);

  // The value of the flag is ignored: its change is the signal to redraw everything but the
  // reference. The bindings come last because their callbacks use the widgets built above.
  controller->refreshFlag.bind(this, [this](bool) {
    buildClient();
    buildLines();
    showAmounts();
  });
  controller->currentFacture.bind(this, [this](const Facture& f) {
    reference_->setText(QString::fromStdString(f.reference.value_or("")));
  });
  controller->currentClient.bind(this, [this](const ClientEmbedded&) { buildClient(); });
  controller->montantTotal.bind(this, [this](double) { showAmounts(); });
  // The value passed is not used either; showAmounts() works out the change itself from the amount
  // received and the total.
  controller->montantARendre.bind(this, [this](double) { showAmounts(); });
  // Without a menu controller the pane still works, and the picker then gets an empty list of
  // clients.
  if (auto menu = ServiceLocator::instance().find<MenuController>()) {
    menu->clients.bind(this, [this](const ObservableList<Client>&) { buildClient(); });
  }
}

void FactureVentePane::buildClient() {
  if (!controller_) return;
  // The picker is made again: the focus it held stays on the picker.
  QWidget* focused = QApplication::focusWidget();
  // Must be read before client_ is replaced. The focus may be on the picker itself or on a widget
  // inside it.
  const bool hadFocus = client_ && focused && (focused == client_ || client_->isAncestorOf(focused));
  QWidget* old = client_;
  std::vector<Client> clients;
  if (auto menu = ServiceLocator::instance().find<MenuController>()) clients = menu->clients.items();
  // The sale holds a ClientEmbedded and the picker takes a Client, so the record goes through its
  // map form; the callback below converts the other way.
  const Client selected = record::fromMap<Client>(record::toMap(controller_->currentClient()));
  const QPointer<VenteController> c = controller_;
  client_ = new SelectClientFacture(selected, clients, [c](const Client& chosen) {
    if (c) c->currentClient = record::fromMap<ClientEmbedded>(record::toMap(chosen));
  });
  clientBox_->addWidget(client_);
  // Done before the old picker is hidden, because Qt moves the focus on to another widget when the
  // focused one is hidden.
  if (hadFocus) client_->dropDown()->setFocus(Qt::OtherFocusReason);
  if (old) {
    // Hidden at once so that two pickers never show together, but deleted later: the choice that
    // led here may still be running inside the old one.
    old->hide();
    old->deleteLater();
  }
}

// Each line is followed by its thin rule.
void FactureVentePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Side by side when there is room, else one under the other.
  fields_->setDirection(width() >= 380 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // Covers a change in the pane's width; the event filter on the header covers the header's own.
  fitColumns();
  stackWhereNarrow();
}

// Picks a direction for the total and a column count for the buttons from the width left. The 16
// is the content's side margins (8 + 8) and the 2 the card's borders: a pane of 400 with a scroll
// bar of 14 leaves 368.
void FactureVentePane::stackWhereNarrow() {
  // The room inside the card: the pane less the content's margins and a scroll bar.
  const int room = width() - 16 - 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Measured from the text and its font, as the label is stretched and its width says nothing
  // about what the amount needs.
  const int total = totalCaption_->sizeHint().width() + totalRow_->spacing() +
                    QFontMetrics(total_->font()).horizontalAdvance(total_->text());
  const QBoxLayout::Direction direction =
      total <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (totalRow_->direction() != direction) totalRow_->setDirection(direction);
  // The buttons two by two, or one under the other where two do not fit side by side.
  int widest = 0;
  for (const XButton* b : buttons_) widest = std::max(widest, b->minimumWidth());
  // With a room of 368 and a spacing of 8, a widest button of 170 needs 348 and gives two columns;
  // one of 190 needs 388 and gives a single column.
  const int columns = 2 * widest + buttonGrid_->spacing() <= room ? 2 : 1;
  // The column count alone is not enough: a grid keeps its second column after the buttons have
  // left it, so the cell at the end of the first row must be filled too.
  if (buttonGrid_->columnCount() == columns &&
      buttonGrid_->itemAtPosition(0, columns - 1) != nullptr) {
    return;
  }
  // Removing takes a button out of the layout without deleting it. Button 3 then goes to row 1,
  // column 1 with two columns, or to row 3, column 0 with one.
  for (XButton* b : buttons_) buttonGrid_->removeWidget(b);
  for (int i = 0; i < 4; ++i) buttonGrid_->addWidget(buttons_[i], i / columns, i % columns);
}

int FactureVentePane::lineCount() const { return lines_ ? lines_->layout()->count() / 2 : 0; }

QWidget* FactureVentePane::line(int row) const {
  if (!lines_ || row < 0 || row >= lineCount()) return nullptr;
  return lines_->layout()->itemAt(row * 2)->widget();
}

// Null when there is no such line.
QWidget* FactureVentePane::deleteIcon(int row) const {
  QWidget* l = line(row);
  return l ? l->findChild<QToolButton*>(QStringLiteral("deleteLine")) : nullptr;
}

// Takes the labels directly in the row, including those of columns hidden for lack of room; a row
// out of range gives an empty list.
QStringList FactureVentePane::lineTexts(int row) const {
  QStringList texts;
  if (QWidget* l = line(row)) {
    for (QLabel* label : l->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
      texts << label->text();
    }
  }
  return texts;
}

// Makes all the rows again from the cart instead of updating them. The old ones are hidden at once
// and deleted later, so a handler still running in one of them can finish.
void FactureVentePane::buildLines() {
  if (!controller_) return;
  if (lines_) {
    lines_->hide();
    lines_->deleteLater();
  }
  lines_ = new QWidget;
  auto* rows = new QVBoxLayout(lines_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QColor tint = PersonalColors::instance().primaryMainPers().toQColor();
  tint.setAlphaF(0.1f);
  // A copy, so the loop works on one fixed state of the cart.
  const std::vector<Equipement> cart = controller_->panier.items();
  for (std::size_t i = 0; i < cart.size(); ++i) {
    const Equipement& e = cart[i];
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("factureLine"));
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, i % 2 == 1 ? tint : QColor(Qt::white));
    row->setPalette(palette);
    auto* h = new QHBoxLayout(row);
    // The same margins and spacing as the header: fitColumns() reads only the header's and applies
    // the result to both.
    h->setContentsMargins(6, 6, 6, 6);
    h->setSpacing(4);
    QLabel* name = cell(nameText(e), 12, QFont::Normal, Qt::AlignLeft);
    name->setProperty(kColumn, 0);
    h->addWidget(name, kStretch[0]);
    // The unit follows the number without a space, as in "3kg"; a missing quantity counts as 0
    // here and in the total.
    QLabel* quantity = cell(QString::number(e.qteSelectionne.value_or(0)) +
                                QString::fromStdString(e.unite.value_or("")),
                            12, QFont::Bold, Qt::AlignCenter);
    quantity->setProperty(kColumn, 1);
    h->addWidget(quantity, kStretch[1]);
    const double ht = EquipementServices::getProduitPrise(e);
    const double ttc = EquipementServices::getProduitPriseWithTva(e);
    const auto figure = [](double value, int weight, int column) {
      QLabel* label = cell(amount(value), 11, weight, Qt::AlignCenter);
      // Prices stay on one line, and this also makes fitColumns() measure the whole text instead
      // of the longest word.
      label->setWordWrap(false);
      label->setProperty(kColumn, column);
      return label;
    };
    h->addWidget(figure(ht, QFont::Normal, 2), kStretch[2]);
    h->addWidget(figure(ttc, QFont::Normal, 3), kStretch[3]);
    // The line total is the unit price with tax times the quantity: 3 at 1180 give 3540.
    h->addWidget(figure(ttc * static_cast<double>(e.qteSelectionne.value_or(0)), QFont::Bold, 4),
                 kStretch[4]);
    auto* del = new QToolButton;
    del->setObjectName(QStringLiteral("deleteLine"));
    del->setAutoRaise(true);
    del->setText(QStringLiteral("✕"));
    del->setStyleSheet(QStringLiteral("QToolButton{color:#E53935;font-weight:bold;border:none;}"));
    del->setCursor(Qt::PointingHandCursor);
    // A click only: a key meant for another field never deletes a line.
    del->setFocusPolicy(Qt::NoFocus);
    // The click keeps the id, not the row's position, and a guarded pointer to the controller, so
    // it does nothing once the controller is gone.
    const std::int64_t id = e.id.value_or(0);
    const QPointer<VenteController> c = controller_;
    connect(del, &QToolButton::clicked, this, [c, id] {
      if (c) startDetached(c->removeLine(id), "removeLine");
    });
    h->addWidget(del, kStretch[5], Qt::AlignCenter);
    // The row, then its rule: lineCount() and line() rely on this order.
    rows->addWidget(row);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:#E1E1E4;"));
    rows->addWidget(rule);
  }
  linesBox_->addWidget(lines_);
  // New cells start with a minimum width of 10 and no column hidden, so they have to be fitted to
  // the header again.
  fitColumns();
}

bool FactureVentePane::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed; the base class still decides what becomes of it.
  if (watched == header_ && event->type() == QEvent::Resize) fitColumns();
  return QWidget::eventFilter(watched, event);
}

// Works in three steps: measure what each column needs over the header and all lines, hide price
// columns until the rest fits, then give every cell of a column the same minimum width and
// visibility.
void FactureVentePane::fitColumns() {
  if (!header_) return;
  QList<QLabel*> cells = header_->findChildren<QLabel*>();
  if (lines_) {
    // Only the current rows: those waiting for deletion are no longer under lines_ and do not
    // count.
    cells += lines_->findChildren<QLabel*>();
  }
  // What each column needs: its widest word where it wraps, its whole text otherwise.
  std::array<int, 6> need{};
  // Floors for the name and the action. The delete buttons are not labels, so the loop below
  // measures only the title of their column.
  need[0] = 60;
  need[5] = 24;
  for (QLabel* label : cells) {
    const QVariant column = label->property(kColumn);
    if (!column.isValid()) continue;
    const int c = column.toInt();
    const QFontMetrics metrics(label->font());
    int width = 0;
    if (label->wordWrap()) {
      // "Prix U(HT)" needs the wider of "Prix" and "U(HT)", since it can break at the space.
      for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        width = std::max(width, metrics.horizontalAdvance(word));
      }
    } else {
      width = metrics.horizontalAdvance(label->text());
    }
    // The widest cell sets the column, with 4 pixels to spare.
    need[static_cast<std::size_t>(c)] = std::max(need[static_cast<std::size_t>(c)], width + 4);
  }
  const QMargins margins = header_->layout()->contentsMargins();
  const int spacing = header_->layout()->spacing();
  // The header's room, less the scroll bar even before it shows: columns
  // fitted to a header that later narrows would hold the content wider than
  // the pane.
  const int paneRoom = width() - 16 - 2 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // A pane of 400 with a scroll bar of 14 gives 368, less the header's margins of 6 on each side:
  // 356, or less if the header is narrower.
  const int room = std::min(header_->width(), paneRoom) - margins.left() - margins.right();
  std::array<bool, 6> shown{true, true, true, true, true, true};
  // Adds the gaps between the shown columns only: six columns have five gaps, and hiding one
  // removes its width and a gap.
  const auto total = [&] {
    int sum = 0;
    int count = 0;
    for (std::size_t c = 0; c < 6; ++c) {
      if (!shown[c]) continue;
      sum += need[c];
      ++count;
    }
    return sum + spacing * std::max(0, count - 1);
  };
  // The price without tax goes first, then the price with tax; no other column is hidden. With
  // needs of 60, 30, 60, 60, 80 and 40 the total is 330 + 20 = 350; in a room of 320, hiding
  // column 2 leaves 270 + 16 = 286, and column 3 stays.
  for (const std::size_t giveWay : {std::size_t{2}, std::size_t{3}}) {
    // A width of zero means there is no layout to judge by yet, so nothing is hidden.
    if (header_->width() <= 0 || width() <= 0 || total() <= room) break;
    shown[giveWay] = false;
  }
  for (QLabel* label : cells) {
    const QVariant column = label->property(kColumn);
    if (!column.isValid()) continue;
    const auto c = static_cast<std::size_t>(column.toInt());
    label->setMinimumWidth(need[c]);
    // Also brings back a column hidden earlier, because each pass starts with all six shown.
    label->setVisible(shown[c]);
  }
}

void FactureVentePane::showAmounts() {
  if (!controller_) return;
  const QString code = currencyCode();
  totalHead_->setText(QStringLiteral("Total TTC(") + code + QStringLiteral(")"));
  total_->setText(money(controller_->montantTotal(), code));
  // No change while the amount received is short, and then the rest to pay:
  // the difference of the two amounts as written, to the cent.
  const std::int64_t over =
      price::toCents(controller_->montantRecu()) - price::toCents(controller_->montantTotal());
  // Received 50.00 for a total of 47.50: 250 cents over, so 2.5 to give back and no rest.
  const double change = over > 0 ? static_cast<double>(over) / 100 : 0.0;
  change_->setText(QStringLiteral("A rendre: ") + money(change, code));
  // Received 40.00 for 47.50: 750 cents short, so the change is 0 and the rest 7.5. When the
  // amounts are equal, the change is 0 and the rest stays hidden.
  const bool due = over < 0;
  rest_->setText(due ? QStringLiteral("Reste a payer: ") + money(static_cast<double>(-over) / 100, code)
                     : QString());
  rest_->setVisible(due);
  // A longer total may no longer fit beside its caption.
  stackWhereNarrow();
}

XTextFieldText* FactureVentePane::reglementField() const {
  return findChild<XTextFieldText*>(QStringLiteral("reglementField"));
}

XTextFieldText* FactureVentePane::remiseField() const {
  return findChild<XTextFieldText*>(QStringLiteral("remiseField"));
}

}  // namespace zelvora
