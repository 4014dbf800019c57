/*
 * A form that edits its own copy of a Tache and hands it to the onSave callback once it passes its
 * checks. The constructor builds the widgets, then starts a detached load of the users, clients
 * and products the menus offer. Clicking a box opens a popover with one entry per record; picking
 * one writes tache_, and the matching rebuild method redraws that box from it, so tache_ is the
 * single source of what is shown. The first entry of each menu opens a creation page and reads the
 * lists again afterwards. An empty fields_ means the form was not built, and both the loading and
 * the saving check for that.
 */
#include "presentation/gestion_taches/widgets/tache_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/detached_task.h"
#include "core/log.h"
#include "infrastructure/dal/services/client_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/menu_client.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/navigator.h"
#include "presentation/core/network_image.h"
#include "presentation/core/popover.h"
#include "presentation/core/router.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"

namespace zelvora {

using palette::kDark;
namespace {

constexpr int kEntryHeight = 48;

// A box that runs `onTap` when clicked anywhere outside its own buttons.
class TapBox : public QFrame {
 public:
  explicit TapBox(std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("tapBox"));
    // The selector names the object, so the border and background stay on the box and are not
    // inherited by the labels and buttons inside it. Renaming a TapBox would lose this look.
    setStyleSheet(QStringLiteral(
        "#tapBox{background:#FDFDFE;border:1px solid #E1E1E4;border-radius:8px;}"));
    setMinimumHeight(46);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must fall inside the box, so pressing and then dragging out cancels the tap.
    // Buttons in the box accept their own clicks, which is why a cross does not open the menu as
    // well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      onTap_();
    }
  }

 private:
  std::function<void()> onTap_;
};

QLabel* label(const QString& content, int pixels, int weight = QFont::Normal) {
  auto* l = new QLabel(content);
  QFont f = l->font();
  f.setPixelSize(pixels);
  f.setWeight(static_cast<QFont::Weight>(weight));
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color:#131313;background:transparent;border:none;"));
  l->setWordWrap(true);
  l->setMinimumWidth(0);
  return l;
}

// What an empty picker box says.
void showTachePlaceholder(QWidget* box, const QString& text) {
  // The label lets the mouse through, so a click on the text lands on the box. The box must
  // already have its layout.
  auto* l = label(text, 13);
  l->setContentsMargins(12, 0, 12, 0);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->layout()->addWidget(l);
}

QToolButton* crossButton(std::function<void()> onTap) {
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("remove"));
  close->setIcon(AppIcons::glyphIcon(Glyph::close, kDark, 16));
  close->setAutoRaise(true);
  close->setFixedSize(28, 28);
  // The button itself is the context object, so the callback goes away with the button when its
  // line is rebuilt.
  QObject::connect(close, &QToolButton::clicked, close, std::move(onTap));
  return close;
}

QWidget* tileOf(const std::optional<std::string>& url, const QColor& color) {
  return new NetworkImage(textOrEmpty(url), color, QSize(30, 30), NetworkImage::Shape::rounded, 5);
}

QColor userColor(const std::optional<std::string>& color) {
  // An account without colour gets the planning's grey.
  return HexColor::fromHex(color.value_or("#666666")).toQColor();
}

// Photo tile, "First Last" and the role in bold.
QWidget* personLine(const std::optional<std::string>& image, const std::optional<std::string>& color,
                    const std::optional<std::string>& first, const std::optional<std::string>& last,
                    std::optional<UserRole> role, QWidget* end) {
  auto* row = new QWidget;
  // Transparency to the mouse covers the whole subtree. A line without an end widget can let every
  // click through to what lies below, but one with a cross must stay reachable or the cross would
  // never be pressed.
  row->setAttribute(Qt::WA_TransparentForMouseEvents, end == nullptr);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(8, 4, 4, 4);
  h->addWidget(tileOf(image, userColor(color)));
  auto* name = label(textOrEmpty(first) + QStringLiteral(" ") + textOrEmpty(last), 13);
  name->setAttribute(Qt::WA_TransparentForMouseEvents);
  h->addWidget(name, 1);
  // An account without a role is shown with the label of UserRole::EMPLOYER.
  auto* r = label(labelOf(role.value_or(UserRole::EMPLOYER)), 12, QFont::Bold);
  r->setAttribute(Qt::WA_TransparentForMouseEvents);
  h->addWidget(r);
  if (end) h->addWidget(end);
  return row;
}

QWidget* clientLine(const std::optional<std::string>& name, std::optional<ClientType> type,
                    QWidget* contact, QWidget* end) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(8, 4, 4, 4);
  auto* n = label(textOrEmpty(name), 13);
  n->setAttribute(Qt::WA_TransparentForMouseEvents);
  h->addWidget(n, 1);
  // A client without a type is shown with the label of ClientType::PARTICULIER.
  auto* t = label(labelOf(type.value_or(ClientType::PARTICULIER)), 12, QFont::Bold);
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  h->addWidget(t);
  if (contact) h->addWidget(contact);
  if (end) h->addWidget(end);
  return row;
}

QWidget* productLine(const std::optional<std::string>& image, const std::optional<std::string>& name,
                     const std::optional<std::string>& description, QWidget* end) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(8, 4, 4, 4);
  // The tile's colour is derived from the name, a missing name counting as empty text.
  h->addWidget(tileOf(image, colorFor(name.value_or("")).toQColor()));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* n = label(textOrEmpty(name), 13, QFont::Bold);
  n->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(n);
  // A missing or empty description adds no label, so the name does not share the line's height
  // with a blank row.
  if (description && !description->empty()) {
    auto* d = label(textOrEmpty(description), 11);
    d->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(d);
  }
  h->addLayout(texts, 1);
  if (end) h->addWidget(end);
  return row;
}

// Empties a layout so that it can be filled again. Deleting a layout item does not delete its
// widget, hence the separate call. That call is deferred because a rebuild often runs from the
// click of a cross inside the very line being removed, and the button must outlive its own signal.
// Only widgets held directly are removed; those of a nested layout would stay with their parent.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
}

}  // namespace

TacheCardAdd::TacheCardAdd(Tache tache, Save onSave, QWidget* parent)
    : QWidget(parent), tache_(std::move(tache)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("TacheCardAdd"));
  // The form's own product list, of copies of the entries it was given.
  auto products = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  // Null entries are dropped. The new vector replaces the shared one, so adding or removing a
  // product here does not alter the caller's list. It also makes the pointer non-null even for a
  // task without products, which rebuildProducts(), chooseEquipement() and removeEquipement() rely
  // on when they dereference it unchecked; it must therefore be set before build().
  if (tache_.equipements) {
    for (const auto& e : *tache_.equipements) {
      if (e) products->push_back(std::make_shared<EquipementEmbedded>(record::copyWith(*e)));
    }
  }
  tache_.equipements = products;
  build();
  if (!fields_.empty()) startDetached(init(), "TacheCardAdd.init");
}

void TacheCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

// Reads the three lists one after the other into locals and stores them together at the end. The
// form may be destroyed while a read is suspended, so self is checked after each wait before any
// member is touched. An exception is logged and skips the remaining reads: if the clients fail,
// the users already read are still stored, while clients and products are stored empty.
QCoro::Task<> TacheCardAdd::init() {
  QPointer<TacheCardAdd> self(this);
  std::vector<UserAccount> users;
  std::vector<Client> clients;
  std::vector<Equipement> equipements;
  try {
    UserAccountServices userServices;
    users = co_await userServices.getAllUser();
    if (!self) co_return;
    ClientServices clientServices;
    clients = co_await clientServices.findAllClients();
    if (!self) co_return;
    EquipementServices equipementServices;
    equipements = co_await equipementServices.findAllServiceAndEquipement();
  } catch (const std::exception& e) {
    logError(std::string("TacheCardAdd.init: ") + e.what());
  }
  if (!self) co_return;
  users_ = std::move(users);
  clients_ = std::move(clients);
  clientsDisplayed_ = clients_;
  equipements_ = std::move(equipements);
}

void TacheCardAdd::build() {
  // Without a column nothing is built and fields_ stays empty, which the constructor and submit()
  // take as the sign of a closed form.
  QVBoxLayout* column = form_parts::gatedColumn(this, "/plannings/create", 10, 10);
  if (column == nullptr) return;
  // Only the title has a validator. The accessor returns tache_ by reference, so the fields work
  // on the same record that the menus change and submit() hands over.
  fields_.add(column,
              std::vector<FieldDef<Tache>>{
                  {.key = "titre",
                   .label = QStringLiteral("Titre de la tache"),
                   .member = &Tache::label,
                   .validator = form_parts::required(QStringLiteral("Le titre est requis")),
                   .look = FieldLook::grey,
                   .checkAsTyped = true},
                  {.key = "description",
                   .label = QStringLiteral("Description de l'tache"),
                   .member = &Tache::description,
                   .look = FieldLook::grey,
                   .maxLines = 2}},
              [this]() -> Tache& { return tache_; });

  auto* dates = new QBoxLayout(QBoxLayout::LeftToRight);
  dates_ = dates;
  dates->setSpacing(8);
  // The pickers are given local time; a missing date stays missing instead of becoming a default
  // one.
  const auto localOf = [](const std::optional<DateTime>& at) -> std::optional<DateTime> {
    if (!at) return std::nullopt;
    return at->toLocal();
  };
  auto* start = new XDateAndTimePicker(
      [this](const XDateAndTimePicker::ValueMap& map) {
        // A change that carries no date value leaves the earlier start in tache_ untouched; the
        // end picker follows the same rule.
        if (map.date && map.date->value()) tache_.startAt = *map.date->value();
      },
      localOf(tache_.startAt), false, QStringLiteral("Date et heure de début"));
  auto* end = new XDateAndTimePicker(
      [this](const XDateAndTimePicker::ValueMap& map) {
        if (map.date && map.date->value()) tache_.endAt = *map.date->value();
      },
      localOf(tache_.endAt), false, QStringLiteral("Date et heure de fin"));
  // startPicker() and endPicker() find the pickers by these names, so both places must change
  // together.
  start->setObjectName(QStringLiteral("startAt"));
  end->setObjectName(QStringLiteral("endAt"));
  dates->addWidget(start, 1);
  dates->addWidget(end, 1);
  column->addLayout(dates);

  auto* assigneeBox = new TapBox([this] { openAssigneeMenu(); });
  assigneeBox->setToolTip(QStringLiteral("Associer un collaborateur"));
  assignee_ = assigneeBox;
  assignee_->setObjectName(QStringLiteral("tapBox"));
  // The layout has to exist before rebuildAssignee() runs, since that method clears and fills it
  // without a null check. The client box follows the same order.
  new QVBoxLayout(assignee_);
  assignee_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(assignee_);
  rebuildAssignee();

  auto* clientBox = new TapBox([this] { openClientMenu(); });
  clientBox->setToolTip(QStringLiteral("Associer un client ? (Optionnel)"));
  client_ = clientBox;
  new QVBoxLayout(client_);
  client_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(client_);
  rebuildClient();

  auto* productsBox = new TapBox([this] { openProductMenu(); });
  productsBox->setToolTip(QStringLiteral("Ajouter des equipements"));
  products_ = productsBox;
  auto* inner = new QHBoxLayout(products_);
  inner->setContentsMargins(12, 4, 12, 4);
  auto* addLabel = label(QStringLiteral("Ajouter des equipements"), 13);
  addLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->addWidget(addLabel, 1);
  column->addWidget(products_);
  // The chosen products are listed below the box, not in it, so this layout can be cleared without
  // losing the box's own label.
  productLines_ = new QVBoxLayout;
  productLines_->setSpacing(4);
  column->addLayout(productLines_);
  rebuildProducts();

  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch(1);
  XButton* button = XButton::primary([this] { submit(); }, QStringLiteral("Enregistre"));
  // saveButton() looks the button up by this name.
  button->setObjectName(QStringLiteral("enregistre"));
  button->runsSaves();
  button->setMinimumWidth(button->sizeHint().width() + 16);
  saveRow->addWidget(button);
  column->addLayout(saveRow);
}

// Turns the existing row of pickers into a column or back, without rebuilding them, so the dates
// entered are kept. Does nothing when the form was not built.
void TacheCardAdd::setDatesStacked(bool stacked) {
  if (dates_) dates_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Redraws the box from tache_.employeAccount: the placeholder when it is null, otherwise the
// person with a cross that clears the choice.
void TacheCardAdd::rebuildAssignee() {
  clearLayout(assignee_->layout());
  if (!tache_.employeAccount) {
    showTachePlaceholder(assignee_, QStringLiteral("Associer un collaborateur"));
    return;
  }
  const UserAccountEmbedded& u = *tache_.employeAccount;
  assignee_->layout()->addWidget(personLine(u.profileImage, u.color, u.firstName, u.lastName,
                                            u.role, crossButton([this] { clearAssignee(); })));
}

void TacheCardAdd::rebuildClient() {
  clearLayout(client_->layout());
  if (!tache_.client) {
    showTachePlaceholder(client_, QStringLiteral("Associer un client ? (Optionnel)"));
    return;
  }
  const ClientEmbedded& c = *tache_.client;
  auto* contact = new ContactChip(textOrEmpty(c.telephone), textOrEmpty(c.email), QColor(0xE4, 0xE4, 0xE7), false);
  client_->layout()->addWidget(
      clientLine(c.nomComplet, c.clientType, contact, crossButton([this] { clearClient(); })));
}

void TacheCardAdd::rebuildProducts() {
  clearLayout(productLines_);
  // Each cross captures the product's position in the list, so all lines are rebuilt after every
  // change. With A, B, C, removing A moves C from 2 to 1; a cross still holding 2 would be refused
  // by removeEquipement(), as the list now has two entries.
  for (std::size_t i = 0; i < tache_.equipements->size(); ++i) {
    const auto& e = (*tache_.equipements)[i];
    if (!e) continue;
    productLines_->addWidget(productLine(e->urlMedia, e->name, e->description,
                                         crossButton([this, i] { removeEquipement(i); })));
  }
}

void TacheCardAdd::chooseUser(const UserAccount& user) {
  // The account is turned into its embedded form through its map. The record and the id are set
  // together here and reset together in clearAssignee(), so that they keep naming the same person.
  tache_.employeAccount =
      std::make_shared<UserAccountEmbedded>(record::fromMap<UserAccountEmbedded>(record::toMap(user)));
  tache_.employeAccountId = user.id;
  unsaved_input::setHeld(this, true);
  rebuildAssignee();
}

void TacheCardAdd::chooseClient(const Client& client) {
  // Same conversion as for the assignee; client and clientId must likewise change together.
  tache_.client =
      std::make_shared<ClientEmbedded>(record::fromMap<ClientEmbedded>(record::toMap(client)));
  tache_.clientId = client.id;
  unsaved_input::setHeld(this, true);
  rebuildClient();
}

void TacheCardAdd::chooseEquipement(const Equipement& equipement) {
  // Converted before the search because the list holds embedded records, which are compared by
  // value and not by pointer. Picking a product equal to one already listed returns early, leaving
  // the list, the lines and the held mark as they were.
  auto copy = std::make_shared<EquipementEmbedded>(
      record::fromMap<EquipementEmbedded>(record::toMap(equipement)));
  for (const auto& e : *tache_.equipements) {
    if (e && *e == *copy) return;
  }
  tache_.equipements->push_back(std::move(copy));
  unsaved_input::setHeld(this, true);
  rebuildProducts();
}

void TacheCardAdd::clearAssignee() {
  tache_.employeAccount.reset();
  tache_.employeAccountId.reset();
  unsaved_input::setHeld(this, true);
  rebuildAssignee();
}

void TacheCardAdd::clearClient() {
  tache_.client.reset();
  tache_.clientId.reset();
  unsaved_input::setHeld(this, true);
  rebuildClient();
}

void TacheCardAdd::removeEquipement(std::size_t row) {
  // Guards the erase, since an iterator past the end would be undefined behaviour.
  if (row >= tache_.equipements->size()) return;
  tache_.equipements->erase(tache_.equipements->begin() + static_cast<std::ptrdiff_t>(row));
  unsaved_input::setHeld(this, true);
  rebuildProducts();
}

void TacheCardAdd::openCreationPage(const char* route) {
  QPointer<TacheCardAdd> self(this);
  // The lambda captures nothing and takes its values as parameters: parameters are kept in the
  // coroutine's own frame, whereas captures would vanish with the lambda when openCreationPage()
  // returns, before the page is closed. Taking the route as std::string also gives the coroutine
  // its own copy.
  const auto open = [](QPointer<TacheCardAdd> self, std::string route) -> QCoro::Task<> {
    Router* router = Navigator::instance().router();
    // Without a router no page opens and the lists are read again at once.
    if (router != nullptr) co_await router->pushAndWait(std::move(route));
    // Only the lists are read again: what was typed stays.
    if (self) co_await self->init();
  };
  startDetached(open(self, route), "TacheCardAdd.create");
}

Popover* TacheCardAdd::openMenu(QWidget* anchor, const QString& addLabel,
                                std::function<void()> onAdd,
                                std::vector<std::pair<QWidget*, std::function<void()>>> entries) {
  if (menu_) return menu_;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("TacheFormMenu"));
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(2);
  // Wraps a prepared line in a flat button. The line is made transparent to the mouse, children
  // included, so that a click anywhere on it reaches the button. The form is the context of the
  // connection, so no action runs once the form is gone.
  const auto entry = [&](QWidget* shown, std::function<void()> action, int index) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("entry%1").arg(index));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(kEntryHeight - 4);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;text-align:left;}QPushButton:hover{background:#F0F0F3;}"));
    auto* inner = new QHBoxLayout(button);
    inner->setContentsMargins(0, 0, 0, 0);
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(shown);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
      // The menu closes first: an entry may open a page over it.
      Navigator::instance().back();
      action();
    });
    v->addWidget(button);
  };
  auto* add = new QWidget;
  auto* addRow = new QHBoxLayout(add);
  addRow->setContentsMargins(8, 4, 4, 4);
  auto* plus = label(QStringLiteral("+"), 20, QFont::Bold);
  plus->setFixedSize(30, 30);
  plus->setAlignment(Qt::AlignCenter);
  addRow->addWidget(plus);
  addRow->addWidget(label(addLabel, 13), 1);
  // The creation entry is entry0; the records follow as entry1, entry2 and so on, in the order of
  // the list.
  entry(add, std::move(onAdd), 0);
  int index = 1;
  for (auto& [shown, action] : entries) entry(shown, std::move(action), index++);
  // Takes up the spare height, so that a few entries stay at the top instead of spreading out.
  v->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  // One row more than the records, for the creation entry, plus a margin, capped at 360. Three
  // records give 48 * 4 + 12 = 204; six give 348; seven would give 396 and are cut to 360, the
  // rest being reached by scrolling.
  const int height = std::min(360, kEntryHeight * static_cast<int>(entries.size() + 1) + 12);
  // The menu is as wide as its box, but at least 280.
  menu_ = Popover::open(anchor, scroll, {.size = QSize(std::max(anchor->width(), 280), height)});
  return menu_;
}

void TacheCardAdd::openAssigneeMenu() {
  std::vector<std::pair<QWidget*, std::function<void()>>> entries;
  // The entries are a snapshot of users_ at opening. Each action captures its own copy of the
  // record, because init() may replace the list while the menu is open; a reference into it would
  // then dangle.
  for (const UserAccount& user : users_) {
    entries.emplace_back(
        personLine(user.profileImage, user.color, user.firstName, user.lastName, user.role, nullptr),
        [this, user] { chooseUser(user); });
  }
  openMenu(assignee_, QStringLiteral("Ajouter un collaborateur"),
           [this] { openCreationPage("/employers/create"); }, std::move(entries));
}

void TacheCardAdd::openClientMenu() {
  std::vector<std::pair<QWidget*, std::function<void()>>> entries;
  // Works from clientsDisplayed_, which init() fills with the full list. The phone number is a
  // plain label here, unlike the contact chip of the chosen client, since nothing inside a menu
  // entry receives clicks.
  for (const Client& client : clientsDisplayed_) {
    entries.emplace_back(clientLine(client.nomComplet, client.clientType,
                                    label(textOrEmpty(client.telephone), 11), nullptr),
                         [this, client] { chooseClient(client); });
  }
  openMenu(client_, QStringLiteral("Ajouter un client"),
           [this] { openCreationPage("/clients/create"); }, std::move(entries));
}

void TacheCardAdd::openProductMenu() {
  std::vector<std::pair<QWidget*, std::function<void()>>> entries;
  for (const Equipement& e : equipements_) {
    entries.emplace_back(productLine(e.urlMedia, e.name, e.description, nullptr),
                         [this, e] { chooseEquipement(e); });
  }
  openMenu(products_, QStringLiteral("Ajouter une désignation/ produit"),
           [this] { openCreationPage("/equipements/create"); }, std::move(entries));
}

// Checks in order the fields, the presence of a start, then the order of the dates, and stops at
// the first failure. The assignee, client and products are not checked, so a task may be saved
// without them.
void TacheCardAdd::submit() {
  if (fields_.empty()) return;
  if (!fields_.validate()) return;
  if (!tache_.startAt) {
    CustomToast::errorToast(QStringLiteral("Veuillez Sélectionner au moins la date de début"));
    return;
  }
  // The end is optional, but when given it must be strictly later: with a start at 10:00, an end
  // at 10:00 is refused and one at 10:01 passes.
  if (tache_.endAt && !tache_.endAt->isAfter(*tache_.startAt)) {
    CustomToast::errorToast(QStringLiteral("La date de début doit être antérieur à la date de fin"));
    return;
  }
  if (onSave_) onSave_(tache_);
}

// Null when the form was not built, as for endPicker() and saveButton(); callers must check.
XDateAndTimePicker* TacheCardAdd::startPicker() const {
  return findChild<XDateAndTimePicker*>(QStringLiteral("startAt"));
}

XDateAndTimePicker* TacheCardAdd::endPicker() const {
  return findChild<XDateAndTimePicker*>(QStringLiteral("endAt"));
}

XButton* TacheCardAdd::saveButton() const {
  return findChild<XButton*>(QStringLiteral("enregistre"));
}

}  // namespace zelvora
