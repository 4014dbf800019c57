/*
 * Turns a supplier and a set of products into a purchase order: the French WhatsApp text, the
 * stored order with its expense request, and the dialog that collects the quantities. The dialog
 * keeps one row per product and each quantity field writes back into its row, so the message, the
 * total and the stored lines are read from the same place. Commander checks the fields, copies
 * what it needs, waits for the store, and only then opens the document preview whose share action
 * launches WhatsApp. The free functions read the signed-in user and current structure from the
 * shared session, which must hold both by then.
 */
#include "presentation/gestion_commandes/commande_whatsapp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <unicode/numberformatter.h>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/commande_services.h"
#include "presentation/core/components/stock_info_list.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/supplier_order_hook.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/date_format.h"
#include "presentation/core/elided_label.h"
#include "presentation/core/keyboard_type.h"
#include "presentation/core/launch_whatsapp.h"
#include "presentation/core/network_image.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

// WhatsApp shows text between two of these marks in a fixed-width font, so every opening mark in
// the message needs its closing one.
constexpr const char* kTicks = "```";

template <class E>
std::string labelString(E value) {
  return std::string(enumLabel(value));
}

// A whole number, or none for any other text.
std::optional<std::int64_t> wholeNumber(const QString& typed) {
  // Surrounding spaces are dropped first, so " 12 " gives 12. An empty text, "1.5" or a number too
  // large for 64 bits leaves ok false and gives none, which stays distinct from a typed 0.
  bool ok = false;
  const qlonglong n = typed.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

// The compact French number without decimals ("1,2 k").
QString compactCount(std::int64_t n) {
  using namespace icu::number;
  UErrorCode status = U_ZERO_ERROR;
  // The integer precision rounds the shortened figure, so 1234 reads as 1 k, with no decimal.
  const icu::UnicodeString out = NumberFormatter::withLocale(icu::Locale("fr"))
                                     .notation(Notation::compactShort())
                                     .precision(Precision::integer())
                                     .formatInt(n, status)
                                     .toString(status);
  // A formatting failure still shows the count, only as plain digits.
  if (U_FAILURE(status)) return QString::number(n);
  std::string utf8;
  out.toUTF8String(utf8);
  return QString::fromStdString(utf8);
}

// Works on a copy of the label's own font, so family and other settings are kept while size and
// weight change.
QFont whatsappFont(QFont f, int pixels, QFont::Weight weight = QFont::Normal) {
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

// As wide as the window on phones, a 2.1th of it on desktops.
int dialogWidth(QWidget* host) {
  if (Platform::isPhone()) return 10000;
  QWidget* window = dialogWindow(host);
  // A window 1050 wide gives 500; one 700 wide would give 333 and is raised to 360. Without a
  // window, 800 stands in and gives 380.
  return std::max(360, static_cast<int>((window ? window->width() : 800) / 2.1));
}

// Goes through the generic map form rather than copying field by field, and yields a separate
// record to embed in an order or expense.
UserAccountEmbedded userCopy(const UserAccount& user) {
  return record::fromMap<UserAccountEmbedded>(record::toMap(user));
}

}  // namespace

std::string supplierOrderMessage(const std::string& supplierName,
                                 const std::vector<SupplierOrderLine>& lines,
                                 const std::optional<UserAccount>& user,
                                 const std::string& structureName) {
  // The whole text is built in order: greeting, one row per line, signature. The wording is fixed
  // French and does not pass through trText, unlike the dialog's labels.
  std::string m = std::string("Salut M./Mme ") + kTicks + supplierName + kTicks +
                  ",\nNous esperons que vous allez bien!\n\nNous aurions besoin de:";
  m += " ";
  for (const SupplierOrderLine& line : lines) {
    // The asterisks make WhatsApp show the quantity in bold: 3 of "Vis" gives "*3* -> Vis" on a
    // row of its own. A line without a quantity is still listed, as 0.
    m += "\n*" + std::to_string(line.quantity.value_or(0)) + "* -> " + line.name;
  }
  const std::string first = user ? user->firstName.value_or("") : "";
  const std::string last = user ? user->lastName.value_or("") : "";
  // With no user, or a user without a role, the signature falls back to the EMPLOYER label; the
  // names are then whatever is known, possibly empty.
  const UserRole role = user && user->role ? *user->role : UserRole::EMPLOYER;
  m += std::string(" \n\nCoordialement, ") + kTicks + first + " " + last + kTicks + " " +
       labelString(role) + " a " + kTicks + structureName + kTicks + ".";
  return m;
}

std::string supplierOrderMessage(const Commande& commande) {
  std::vector<SupplierOrderLine> lines;
  if (commande.equipements) {
    for (const auto& line : *commande.equipements) {
      // The order holds its lines by pointer, so an empty pointer is skipped here and in
      // commandeTotal.
      if (!line) continue;
      lines.push_back({line->qteInitial, line->name.value_or("")});
    }
  }
  const auto session = SessionState::shared();
  // An order without a supplier still produces a message, with nothing between the marks of the
  // greeting.
  return supplierOrderMessage(
      commande.fourniseurAccount ? commande.fourniseurAccount->nom.value_or("") : "", lines,
      *session->currentUser, session->currentStructure->name.value_or(""));
}

// Recomputes from the lines and ignores any montantTotal already on the order; an order without
// lines passes an empty list.
double commandeTotal(const Commande& commande) {
  std::vector<price::PurchaseLine> lines;
  if (commande.equipements) {
    for (const auto& line : *commande.equipements) {
      if (line) lines.push_back({line->qteInitial, line->prix});
    }
  }
  return price::purchaseTotal(lines);
}

EquipementEmbedded commandeLine(const Equipement& product, std::optional<std::int64_t> quantity) {
  EquipementEmbedded line = record::fromMap<EquipementEmbedded>(record::toMap(product));
  // On the product qteInitial is a stock figure, shown in the dialog beside the remaining
  // quantity; on an order line it is the quantity ordered. It is overwritten even when the
  // quantity is none, or the stock figure would pass for an order.
  line.qteInitial = quantity;
  // The line records a delivery only once the order is received.
  line.qteSelectionne.reset();
  return line;
}

// The arguments are taken by value because the coroutine suspends at the store, and its frame must
// own them until it resumes. Each row becomes an order line, including those without a quantity.
// The count serves only the expense's comment, while the total goes on both the order and the
// expense.
QCoro::Task<Commande> addNewDepense(double total, std::int64_t count, std::string supplierName,
                                    std::vector<SupplierOrderRow> rows, Fourniseur supplier) {
  const auto session = SessionState::shared();
  const UserAccount me = *session->currentUser;
  const DateTime now = Clock::now();
  Commande commande;
  commande.structureId = session->currentStructure->id;
  commande.userAccountId = me.id;
  commande.userAccount = std::make_shared<UserAccountEmbedded>(userCopy(me));
  commande.fourniseurAccountId = supplier.id;
  commande.fourniseurAccount = std::make_shared<FourniseurEmbedded>(
      record::fromMap<FourniseurEmbedded>(record::toMap(supplier)));
  commande.commandeStatus = CommandeStatus::EN_COURS;
  commande.montantTotal = total;
  commande.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (const SupplierOrderRow& row : rows) {
    commande.equipements->push_back(
        std::make_shared<EquipementEmbedded>(commandeLine(row.product, row.quantity)));
  }
  commande.createAt = now;
  const std::string comment = "Achat de " + std::to_string(count) + " articles au fournisseur " +
                              supplierName + " le " + getLocalFormatDateTime1().format(now);
  // The expense needs the order's id, which exists only once the order is inserted, so the service
  // receives a function to call with the stamped order: id 42 gives the label "Commande N°42" and
  // commandeId 42. It captures copies, not references to this frame.
  std::function<Depense(const Commande&)> makeDepense = [session, me, total,
                                                         comment](const Commande& stamped) {
    Depense d;
    d.structureId = session->currentStructure->id;
    d.commandeId = stamped.id;
    d.neededByAccountId = me.id;
    d.neededBy = std::make_shared<UserAccountEmbedded>(userCopy(me));
    d.label = "Commande N°" + std::to_string(stamped.id.value_or(0));
    d.commentaire = comment;
    d.depenseType = DepenseType::ACHAT_MATERIEL;
    d.depenseState = DemandeDepenseState::EN_ATTENTTE;
    d.sommeDepense = total;
    return d;
  };
  CommandeServices services;
  const std::int64_t id = co_await services.insertCommandeDepense(commande, std::move(makeDepense));
  // An id of zero or less means no order was stored; throwing gives the caller one failure path
  // for this and for errors from the service.
  if (id <= 0) throw std::runtime_error("order not stored");
  // The local order was built without an id; it is set here so that the caller gets the order as
  // stored.
  commande.id = id;
  co_return commande;
}

// The constructor is private, so other code gets its dialog here, already shown. The returned
// pointer can be used to connect to the ordered signal.
CommandeFournisseurDialog* CommandeFournisseurDialog::open(const Fourniseur& supplier,
                                               std::vector<Equipement> products,
                                               QWidget* context) {
  auto* dialog = new CommandeFournisseurDialog(context, supplier, std::move(products));
  dialog->showOver();
  return dialog;
}

CommandeFournisseurDialog::CommandeFournisseurDialog(QWidget* host, Fourniseur supplier,
                                         std::vector<Equipement> products)
    : CommandeDialog(host, trText("Liste de commandes"), dialogWidth(host), 0.85),
      supplier_(std::move(supplier)) {
  setObjectName(QStringLiteral("CommandeFournisseurDialog"));
  const QColor dark(0x13, 0x13, 0x13);
  // The supplier.
  auto* header = new QHBoxLayout();
  header->setSpacing(8);
  const std::string nom = supplier_.nom.value_or("");
  auto* square = new NetworkImage(QString::fromStdString(supplier_.profileImage.value_or("")),
                                  colorFor(nom).toQColor(), QSize(30, 30),
                                  NetworkImage::Shape::rounded, 6, card());
  header->addWidget(square);
  auto* names = new QVBoxLayout();
  names->setSpacing(0);
  auto* name = new ElidedLabel(QString::fromStdString(nom), 1, card());
  name->setObjectName(QStringLiteral("supplierName"));
  auto* address = new ElidedLabel(QString::fromStdString(supplier_.adresse.value_or("")), 1, card());
  address->setFont(whatsappFont(address->font(), 12, QFont::Bold));
  names->addWidget(name);
  names->addWidget(address);
  // The stretch gives the names all the width left by the picture, and each name is a single
  // elided line.
  header->addLayout(names, 1);
  content()->addLayout(header);

  // The products, each with its quantity to order.
  QVBoxLayout* column = addRows(10);
  QWidget* list = column->parentWidget();
  rows_.reserve(products.size());
  for (Equipement& p : products) {
    // A product quantity of 0 starts as an empty field rather than a typed 0, while 12 starts as
    // 12. It must be read before the product is moved into its row below.
    const std::optional<std::int64_t> start =
        p.qteInitial && *p.qteInitial != 0 ? p.qteInitial : std::nullopt;
    rows_.push_back({std::move(p), start});
  }
  // Starts only once rows_ is complete, so the reference to each product stays valid while its
  // widgets are built. The index ties together the row, its field in fields_ and the object names
  // such as "quantity0"; reordering or removing rows later would break that link.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Equipement& p = rows_[i].product;
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    const std::string pname = p.name.value_or("");
    auto* picture = new NetworkImage(QString::fromStdString(p.urlMedia.value_or("")),
                                     colorFor(pname).toQColor(), QSize(40, 40),
                                     NetworkImage::Shape::rounded, 8, list);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* details = new QVBoxLayout();
    details->setSpacing(2);
    auto* title = new ElidedLabel(QString::fromStdString(pname), 1, list);
    title->setFont(whatsappFont(title->font(), 13, QFont::Bold));
    details->addWidget(title);
    // The bold tags make the label render as rich text: remaining stock, then initial stock, with
    // missing figures shown as 0.
    auto* stock = new QLabel(trText("Quantite: ") + QStringLiteral("<b>") +
                                 compactCount(p.qteRestante.value_or(0)) + QStringLiteral("/") +
                                 compactCount(p.qteInitial.value_or(0)) + QStringLiteral("</b>"),
                             list);
    stock->setObjectName(QStringLiteral("stock%1").arg(i));
    details->addWidget(stock);
    XTextFieldText* field = XTextFieldText::borderGris(
        QColor(0xE1, 0xE1, 0xE4), Qt::white, trText("Qte a commander"),
        [this, i](const QString& typed) { rows_[i].quantity = wholeNumber(typed); }, dark,
        {.contentPadding = QMargins(8, 6, 8, 6),
         .initialValue = rows_[i].quantity ? QString::number(*rows_[i].quantity) : QString(),
         .keyboardType = KeyboardType::number,
         .maxLines = 1,
         .padding = QMargins(0, 0, 0, 0)});
    field->setWholeNumber();
    field->setObjectName(QStringLiteral("quantity%1").arg(i));
    fields_.push_back(field);
    details->addWidget(field);
    row->addLayout(details, 1);
    column->addLayout(row);
  }
  column->addStretch(1);

  buttons()->addStretch(1);
  cancel_ = XButton::deleteButton([this] { dismiss(); }, QStringLiteral("Annuler"));
  cancel_->setObjectName(QStringLiteral("cancel"));
  order_ = XButton::primary(
      [this] {
        // A second press while an order is being stored does nothing. The task runs up to its
        // first wait before control returns here, so busy_ is already set when the next press
        // arrives.
        if (!busy_) startDetached(commander(), "commander");
      },
      trText("Commander"));
  order_->setObjectName(QStringLiteral("order"));
  buttons()->addWidget(cancel_);
  buttons()->addWidget(order_);
}

// Built from rows_ at the moment of the call, so a later edit changes the next result but not a
// text already returned.
std::string CommandeFournisseurDialog::message() const {
  std::vector<SupplierOrderLine> lines;
  for (const SupplierOrderRow& row : rows_) {
    lines.push_back({row.quantity, row.product.name.value_or("")});
  }
  const auto session = SessionState::shared();
  return supplierOrderMessage(supplier_.nom.value_or(""), lines, *session->currentUser,
                              session->currentStructure->name.value_or(""));
}

// Everything the order needs is copied into locals before the wait, because the user can cancel
// and the dialog may be gone when the store answers. After the wait, members are touched only
// behind a check of self.
QCoro::Task<> CommandeFournisseurDialog::commander() {
  // A quantity that reads as no whole number is never ordered as none.
  if (!XTextFieldText::validateAll(this)) co_return;
  // Set after validation, so a refused field leaves the button usable for another try.
  busy_ = true;
  QPointer<CommandeFournisseurDialog> self(this);
  // Taken before the wait, together with the amounts and rows, so the message sent matches the
  // order stored.
  const std::string text = message();
  std::vector<price::PurchaseLine> amounts;
  std::int64_t count = 0;
  for (const SupplierOrderRow& row : rows_) {
    amounts.push_back({row.quantity, row.product.prix});
    count += row.quantity.value_or(0);
  }
  const double total = price::purchaseTotal(amounts);
  const Fourniseur supplier = supplier_;
  std::vector<SupplierOrderRow> rows = rows_;
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::optional<Commande> stored;
  try {
    std::string nom = supplier.nom.value_or("");
    QCoro::Task<Commande> store =
        addNewDepense(total, count, std::move(nom), std::move(rows), supplier);
    stored = co_await std::move(store);
  } catch (const std::exception& e) {
    logError("addNewDepense " + errorText(e));
  }
  // Reached on success and on failure alike, since the catch above lets the flow continue; an
  // early return before it would leave the overlay up.
  overlay->dismiss();
  if (!stored) {
    // Nothing was stored: nothing is sent, and the dialog keeps what was typed.
    CustomToast::errorToast();
    if (self) {
      // Only a failure frees the button again. After a success the flag stays set while the dialog
      // closes, so the same order cannot be stored twice.
      busy_ = false;
      emit ordered(std::nullopt);
    }
    co_return;
  }
  if (self) {
    // Sent before dismiss, so listeners hear of the order while the dialog is still there.
    emit ordered(stored);
    dismiss();
  }
  const QString phone = QString::fromStdString(supplier.phone.value_or(""));
  const QString body = QString::fromStdString(text);
  // Outside the check of self on purpose of the stored order: it exists even if the dialog was
  // closed meanwhile, and its document is still offered. The share action runs later, so it holds
  // its own copies of the phone and text.
  pdfPreviewCommande(*stored, [phone, body] { launchWhatsapp(phone, body); });
}

// Both hooks open the same dialog and differ only in how the products arrive: the first takes the
// list over, the second copies it. The dialog's pointer is not passed back, so callers through a
// hook cannot listen to ordered.
void installCommandeHooks() {
  supplierOrderDialog() = [](const Fourniseur& supplier, std::vector<Equipement> products,
                             QWidget* context) {
    CommandeFournisseurDialog::open(supplier, std::move(products), context);
  };
  launchCommandeWhatsapp() = [](const Fourniseur& supplier, const std::vector<Equipement>& products,
                                QWidget* context) {
    CommandeFournisseurDialog::open(supplier, products, context);
  };
}

}  // namespace zelvora
