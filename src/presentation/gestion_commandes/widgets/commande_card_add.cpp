/*
 * Builds the order form and keeps four things in step: the order being written, the suppliers, the
 * products and the ticked products. The constructor checks the route, builds the widgets, follows
 * the store and starts init(), which loads both lists and emits loaded(). Taps reach toggle() and
 * chooseFourniseur(); the first changes only the selection, the second writes the supplier
 * straight into the order. The ticked products become order lines only in commander(), which then
 * calls the save callback. The order's supplier is shown through refreshFace(), so code that
 * changes it must call that afterwards.
 */
#include "presentation/gestion_commandes/widgets/commande_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/card_picture.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/navigator.h"
#include "presentation/core/network_image.h"
#include "presentation/core/popover.h"
#include "presentation/core/record_card_delegate.h"
#include "presentation/core/router.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/gestion_commandes/commande_whatsapp.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/print_price.h"

namespace zelvora {

using palette::kDark;
using palette::kGreen;
namespace {

// A coloured square with the initial of a name, under the picture at an
// address when there is one.
class Square final : public QWidget {
 public:
  Square(int size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size, size);
    // The square sits on the supplier tile; letting the mouse through keeps a click on it a click
    // on the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setName(const std::string& name) {
    name_ = name;
    update();
  }
  // Keeps the present image when the address is unchanged, so repeated refreshes do not rebuild
  // it. Otherwise the old image is deleted, which also nulls the QPointer; an empty address stops
  // there and leaves the painted initial visible.
  void setPicture(const std::string& address) {
    const QString url = QString::fromStdString(address);
    if (picture_ && picture_->url() == url) return;
    delete picture_;
    if (url.isEmpty()) return;
    picture_ = new NetworkImage(url, Qt::transparent, size(), NetworkImage::Shape::rounded, 6, this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child made after its parent is on screen stays hidden until it is shown explicitly.
    picture_->show();
  }

 protected:
  // The ground colour is derived from the name, and the letter is its first character in capitals.
  // An empty name draws the square without a letter.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, colorFor(name_).toQColor());
    p.setPen(QColor(0xFD, 0xFD, 0xFE));
    QFont f = font();
    f.setPixelSize(height() / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, QString::fromStdString(name_).left(1).toUpper());
  }

 private:
  std::string name_;
  QPointer<NetworkImage> picture_;
};

// A product of the picker: its name, price and quantities, in a frame that is
// green with a checked box once selected.
class ProductPick final : public RecordCardDelegate {
 public:
  // The delegate holds no selection of its own: it asks `selected` at each paint, so after a
  // change of the selection a repaint of the viewport is enough.
  ProductPick(std::function<bool(const Equipement&)> selected, QObject* parent)
      : RecordCardDelegate(parent), selected_(std::move(selected)) {}

 protected:
  void paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override {
    const Equipement* e = recordOf<Equipement>(index);
    if (e == nullptr) return;
    const bool on = selected_(*e);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame lies inside the card's painted area.
    QPainterPath path;
    // A pen 3 wide reaches 1.5 beyond its path on either side, so this inset keeps the thicker,
    // selected frame within the card.
    path.addRoundedRect(QRectF(card).adjusted(1.5, 1.5, -1.5, -1.5), 15, 15);
    p.setPen(on ? QPen(kGreen, 3) : QPen(QColor(0, 0, 0, 30), 2));
    p.drawPath(path);
    const QRect inner = card.adjusted(8, 8, -8, -8);
    const QRect box(inner.right() - 18, inner.top(), 18, 18);
    QPainterPath boxPath;
    boxPath.addRoundedRect(QRectF(box), 4, 4);
    if (on) {
      p.fillPath(boxPath, kGreen);
      p.setPen(QPen(QColor(0xFD, 0xFD, 0xFE), 2));
      p.drawLine(box.left() + 4, box.center().y(), box.center().x() - 1, box.bottom() - 4);
      p.drawLine(box.center().x() - 1, box.bottom() - 4, box.right() - 3, box.top() + 4);
    } else {
      p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 2));
      p.drawPath(boxPath);
    }
    const std::string name = e->name.value_or("");
    const QRect picture(inner.left(), inner.top(), 40, 40);
    card_paint::picture(p, picture,
                        {.address = QString::fromStdString(e->urlMedia.value_or("")),
                         .ground = colorFor(name).toQColor(),
                         .radius = 8},
                        option, index);
    // The name must stop before the check box. For a card at x 0 and 300 wide, inner runs from 8
    // to 291, the box starts at 273 and the text at 57, which leaves the name 273 - 8 - 57 = 208
    // pixels, while the figures below get 292 - 57 = 235.
    const int left = picture.right() + 10;
    const int width = box.left() - 8 - left;
    card_paint::line(p, QRect(left, inner.top(), width, 18), QString::fromStdString(name), kDark,
                     13, 700);
    // The figures lie below the check box: they take the whole width.
    const int figures = inner.right() + 1 - left;
    card_paint::line(p, QRect(left, inner.top() + 20, figures, 16),
                     QStringLiteral("Prix: ") + plainAmount(e->prix.value_or(0)),
                     kDark, 11);
    card_paint::line(p, QRect(left, inner.top() + 38, figures, 16),
                     QStringLiteral("Quantite: %1/%2")
                         .arg(e->qteRestante.value_or(0))
                         .arg(e->qteInitial.value_or(0)),
                     QColor(0x6B, 0x6B, 0x75), 11);
  }
  int cardHeight() const override { return 98; }

 private:
  std::function<bool(const Equipement&)> selected_;
};

// Makes a flat button that takes the width its layout gives it, since the Ignored policy
// disregards the width of its text. With an empty label no layout is installed, so the caller can
// set its own; a widget accepts only one.
QToolButton* tile(const QString& label, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setCursor(Qt::PointingHandCursor);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  b->setMinimumSize(0, 44);
  if (!label.isEmpty()) {
    // The text wraps to the tile's width.
    auto* text = new QLabel(label, b);
    text->setObjectName(QStringLiteral("label"));
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(b);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(text);
    b->setMinimumHeight(52);
  }
  b->setStyleSheet(QStringLiteral(
      "QToolButton { background: #FDFDFE; border: 1px solid #E1E1E4; border-radius: 10px;"
      " padding: 6px 10px; text-align: left; font-size: 13px; color: #131313; }"
      "QToolButton:hover { background: #F2F2F4; }"));
  return b;
}

}  // namespace

// A null order is replaced by an empty one, so commande_ is never null here. When the role may not
// open the route, only the BrokenLink is built and the button, list and model pointers stay null,
// which is why refreshFace(), setCommande() and applyStoreChanges() test them first.
CommandeCardAdd::CommandeCardAdd(std::shared_ptr<Commande> commande, Save onSave, QWidget* parent)
    : QWidget(parent),
      commande_(commande ? std::move(commande) : std::make_shared<Commande>()),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("CommandeCardAdd"));
  auto* column = new QVBoxLayout(this);
  if (!Routes::roleController("/commandes/create")) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrokenLink(this));
    return;
  }
  column->setContentsMargins(12, 12, 12, 12);
  setMinimumWidth(0);
  column->setSpacing(10);

  // The supplier: a tile, or the chosen one with a button that takes it off.
  auto* supplierRow = new QHBoxLayout();
  supplierRow->setSpacing(6);
  // The empty label leaves the tile without a layout, so the `face` layout below can be installed
  // on it.
  supplier_.button = tile(QString(), this);
  supplier_.button->setObjectName(QStringLiteral("supplier"));
  supplier_.button->setToolTip(trText("Associer un fournisseur"));
  auto* face = new QHBoxLayout(supplier_.button);
  face->setContentsMargins(10, 6, 10, 6);
  face->setSpacing(8);
  auto* square = new Square(30, supplier_.button);
  supplier_.square = square;
  face->addWidget(square);
  auto* names = new QVBoxLayout();
  names->setSpacing(0);
  supplier_.name = new QLabel(supplier_.button);
  supplier_.name->setAttribute(Qt::WA_TransparentForMouseEvents);
  supplier_.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  supplier_.address = new QLabel(supplier_.button);
  supplier_.address->setAttribute(Qt::WA_TransparentForMouseEvents);
  supplier_.address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont bold = supplier_.address->font();
  bold.setBold(true);
  supplier_.address->setFont(bold);
  names->addWidget(supplier_.name);
  names->addWidget(supplier_.address);
  face->addLayout(names, 1);
  supplier_.button->setMinimumHeight(52);
  connect(supplier_.button, &QToolButton::clicked, this, [this] { openSupplierMenu(); });
  supplierRow->addWidget(supplier_.button, 1);
  supplier_.clear = new QToolButton(this);
  supplier_.clear->setObjectName(QStringLiteral("clearSupplier"));
  supplier_.clear->setText(QStringLiteral("\u2715"));
  supplier_.clear->setAutoRaise(true);
  connect(supplier_.clear, &QToolButton::clicked, this, [this] {
    // The embedded supplier and its id describe the same choice and must be cleared together;
    // commander() checks only the embedded one.
    commande_->fourniseurAccount.reset();
    commande_->fourniseurAccountId.reset();
    refreshFace();
  });
  supplierRow->addWidget(supplier_.clear);
  column->addLayout(supplierRow);

  auto* product = tile(QStringLiteral("Ajouter une désignation/ produit ? (Optionnel)"), this);
  product->setObjectName(QStringLiteral("addProduct"));
  connect(product, &QToolButton::clicked, this,
          [this] { startDetached(openAndReload("/equipements/create"), "init"); });
  column->addWidget(product);

  model_ = makeRecordListModel<Equipement>(this);
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("products"));
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  (new ProductPick([this](const Equipement& e) { return isSelected(e); }, this))->install(list_);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { toggle(i.row()); });
  QWidget* window = parent ? parent->window() : nullptr;
  // The list takes the window's height divided by 1.8, with 650 standing in when there is no
  // parent or its window is 200 high or less. A window of 900 gives 500, the fallback gives 361,
  // and the floor of 160 applies to small windows.
  const int height = window && window->height() > 200 ? window->height() : 650;
  list_->setMinimumHeight(std::max(160, static_cast<int>(height / 1.8)));
  // Stays hidden until products are loaded; init() and applyStoreChanges() show it when there is
  // at least one.
  list_->hide();
  column->addWidget(list_, 1);
  column->addStretch(0);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  XButton* order = XButton::secondary([this] { commander(); }, trText("Commander"));
  order->setObjectName(QStringLiteral("order"));
  order->runsSaves();
  bottom->addWidget(order);
  column->addLayout(bottom);

  refreshFace();
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
  startDetached(init(), "init");
}

// Brings the loaded products in line with a store report without a full reload. `read` fetches
// stored records by id and `belongs` decides which may stay in the list: those live in the
// structure and of type PRODUIT.
void CommandeCardAdd::applyStoreChanges(const StoreReport& changes) {
  if (!model_) return;
  const std::function<std::vector<Equipement>(const std::vector<std::int64_t>&)> read =
      [](const std::vector<std::int64_t>& ids) { return EquipementServices().storedEquipements(ids); };
  const std::function<bool(const Equipement&)> belongs = [](const Equipement& e) {
    return liveInStructure(e) && e.equipementType == EquipementType::PRODUIT;
  };
  try {
    // A false result ends the update here, so neither the selection nor the rows are touched.
    if (!applyStoreRecords<Equipement>(changes, equipements_, read, belongs)) return;
  } catch (const std::exception& e) {
    logError("CommandeCardAdd " + errorText(e));
    return;
  }
  // The selection is rebuilt from the fresh records, matched by id and in the order of ticking.
  // With 7 and 3 ticked and only 3 and 9 left in the list, 3 remains, with its new values; this
  // matters because commander() builds the lines from these copies.
  std::vector<Equipement> kept;
  for (const Equipement& chosen : selected_) {
    const auto at = std::find_if(equipements_.begin(), equipements_.end(),
                                 [&](const Equipement& e) { return e.id == chosen.id; });
    if (at != equipements_.end()) kept.push_back(*at);
  }
  selected_ = std::move(kept);
  model_->refreshRecords(equipements_);
  list_->setVisible(!equipements_.empty());
  list_->viewport()->update();
}

void CommandeCardAdd::setCommande(std::shared_ptr<Commande> commande) {
  commande_ = commande ? std::move(commande) : std::make_shared<Commande>();
  // A new order starts with no product ticked.
  selected_.clear();
  // The fresh form has nothing to lose, so the mark set by toggle() and chooseFourniseur() is
  // taken off.
  unsaved_input::setHeld(this, false);
  if (list_) list_->viewport()->update();
  refreshFace();
}

// Compares ids rather than whole records, so a product stays ticked when its price or quantities
// change.
bool CommandeCardAdd::isSelected(const Equipement& e) const {
  return std::any_of(selected_.begin(), selected_.end(),
                     [&](const Equipement& s) { return s.id == e.id; });
}

// Shows the order's supplier on the tile. Without one, the picture, address and clear button are
// hidden and the name label carries the prompt instead.
void CommandeCardAdd::refreshFace() {
  if (!supplier_.button) return;
  const FourniseurEmbedded* f = commande_->fourniseurAccount.get();
  supplier_.square->setVisible(f != nullptr);
  supplier_.address->setVisible(f != nullptr);
  supplier_.clear->setVisible(f != nullptr);
  if (f) {
    // The header knows the square only as a QWidget because its class is local to this source; the
    // cast holds since the constructor stores nothing else there.
    static_cast<Square*>(supplier_.square)->setName(f->nom.value_or(""));
    static_cast<Square*>(supplier_.square)->setPicture(f->profileImage.value_or(""));
    supplier_.name->setText(QString::fromStdString(f->nom.value_or("")));
    supplier_.address->setText(QString::fromStdString(f->adresse.value_or("")));
  } else {
    supplier_.name->setText(trText("Associer un fournisseur"));
  }
}

// Loads into local vectors and hands them over at the end. If the suppliers fail to load, both
// lists end up empty; if only the products fail, the suppliers are still kept. loaded() is emitted
// in either case, so it signals the end of loading, not its success.
QCoro::Task<> CommandeCardAdd::init() {
  QPointer<CommandeCardAdd> self(this);
  fourniseurs_.clear();
  // The model keeps its rows until setRecords() below, but with this vector empty toggle() finds
  // each row out of range and ignores the tap.
  equipements_.clear();
  selected_.clear();
  std::vector<Fourniseur> suppliers;
  std::vector<Equipement> products;
  try {
    FourniseurServices supplierServices;
    suppliers = co_await supplierServices.findAllFourniseurs();
    // The form may be destroyed while a query is awaited, so `self` is tested after each wait
    // before a member is touched.
    if (!self) co_return;
    EquipementServices productServices;
    products = co_await productServices.findAllEquipements();
  } catch (const std::exception& e) {
    logError("CommandeCardAdd " + errorText(e));
  }
  if (!self) co_return;
  fourniseurs_ = std::move(suppliers);
  equipements_ = std::move(products);
  model_->setRecords(equipements_);
  list_->setVisible(!equipements_.empty());
  refreshFace();
  emit loaded();
}

// Waits for the opened page to close, then reloads whether or not something was created there,
// which also clears the ticked products. The route is taken by value because the coroutine
// outlives the call that passed it. Without a router the reload follows at once.
QCoro::Task<> CommandeCardAdd::openAndReload(std::string route) {
  QPointer<CommandeCardAdd> self(this);
  if (Router* router = Navigator::instance().router()) co_await router->pushAndWait(route);
  if (self) co_await init();
}

// A row is a position in equipements_, so the model must show the same records in the same order.
// Ticking stores a copy of the product; a second tap finds it by id and removes it. The order of
// ticking becomes the order of the lines.
void CommandeCardAdd::toggle(int row) {
  if (row < 0 || row >= static_cast<int>(equipements_.size())) return;
  const Equipement& e = equipements_[static_cast<std::size_t>(row)];
  const auto it = std::find_if(selected_.begin(), selected_.end(),
                               [&](const Equipement& s) { return s.id == e.id; });
  if (it != selected_.end()) {
    selected_.erase(it);
  } else {
    selected_.push_back(e);
  }
  unsaved_input::setHeld(this, true);
  list_->viewport()->update();
}

void CommandeCardAdd::openSupplierMenu() {
  // The QPointer becomes null once the popover is destroyed, so a second click cannot open another
  // menu over the present one.
  if (menu_) return;
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("supplierMenu"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  auto entry = [&](const QString& label, const QString& name, int index) {
    auto* b = new QPushButton(label, content);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(34);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px;"
                                    " border: none; font-size: 12px; color: #131313; }"
                                    "QPushButton:hover { background: rgba(0,0,0,20); }"));
    // The index is captured by value because the click comes long after the loop has ended. The
    // menu is dismissed before the choice is made, since -1 goes on to open another page.
    connect(b, &QPushButton::clicked, this, [this, index] {
      if (menu_) menu_->dismiss();
      chooseFourniseur(index);
    });
    column->addWidget(b);
  };
  entry(QStringLiteral("+  ") + trText("Ajouter un fournisseur"), QStringLiteral("addSupplier"), -1);
  for (std::size_t i = 0; i < fourniseurs_.size(); ++i) {
    const Fourniseur& f = fourniseurs_[i];
    QString label = QString::fromStdString(f.nom.value_or(""));
    if (f.adresse && !f.adresse->empty()) label += QStringLiteral("  ·  ") + QString::fromStdString(*f.adresse);
    entry(label, QStringLiteral("supplier%1").arg(i), static_cast<int>(i));
  }
  column->addStretch(1);
  // Each entry takes 34 pixels plus 2 of spacing, and the margins add 8. Three suppliers and the
  // add entry give 8 + 36 * 4 = 152; from nine suppliers on, the cap of 360 applies.
  const int h = std::min(360, 8 + 36 * static_cast<int>(fourniseurs_.size() + 1));
  menu_ = Popover::open(supplier_.button, content,
                        {.size = QSize(std::max(220, supplier_.button->width()), h)});
}

// A negative index opens the supplier page and leaves the order's supplier as it was: the reload
// refreshes the list but chooses nothing. An index past the end is ignored.
void CommandeCardAdd::chooseFourniseur(int index) {
  if (index < 0) {
    startDetached(openAndReload("/fournisseur/create"), "init");
    return;
  }
  if (index >= static_cast<int>(fourniseurs_.size())) return;
  const Fourniseur& f = fourniseurs_[static_cast<std::size_t>(index)];
  // The supplier is converted to its embedded form by way of its field map, so the order holds its
  // own copy and later reloads of fourniseurs_ do not alter it.
  commande_->fourniseurAccount =
      std::make_shared<FourniseurEmbedded>(record::fromMap<FourniseurEmbedded>(record::toMap(f)));
  commande_->fourniseurAccountId = f.id;
  unsaved_input::setHeld(this, true);
  refreshFace();
}

// Both checks come before the first write, so a refused order is left unchanged. Products are
// tested first: with neither products nor supplier, only the message about products appears.
void CommandeCardAdd::commander() {
  if (selected_.empty()) {
    CustomToast::errorToast(QStringLiteral("Veillez selectionner des equipements a commander"));
    return;
  }
  if (!commande_->fourniseurAccount) {
    CustomToast::errorToast(QStringLiteral("Veillez selectionner ou creer un fournisseur"));
    return;
  }
  // The lines are built as a new list that replaces the former one, so pressing the button twice
  // does not double them.
  auto lines = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (const Equipement& e : selected_) {
    lines->push_back(std::make_shared<EquipementEmbedded>(commandeLine(e, e.qteInitial)));
  }
  commande_->equipements = std::move(lines);
  // A signed-in user is a precondition, as the author is copied from currentUser. A user without
  // an id is written as 0.
  const auto session = SessionState::shared();
  commande_->userAccount = std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(*session->currentUser)));
  commande_->userAccountId = session->currentUser->id.value_or(0);
  // The callback receives the form's own order by reference, so what it changes there is seen by
  // the form. The selection stays as it is until setCommande() or init() clears it.
  if (onSave_) onSave_(*commande_);
}

// Found by object name, so that name must stay as the constructor sets it. Null when the role was
// refused, because the tile was then not built; the same goes for orderButton().
QWidget* CommandeCardAdd::productTile() const {
  return findChild<QWidget*>(QStringLiteral("addProduct"));
}

XButton* CommandeCardAdd::orderButton() const {
  return findChild<XButton*>(QStringLiteral("order"));
}

}  // namespace zelvora
