/*
 * Edits one product in a form that works on its own copy. Typing, picking and scanning write
 * straight into that copy, and rebuild and refreshPickers carry it back to the screen. The
 * pickers' lists load in the background once the form is built, and then follow the store's
 * reports. Saving validates the fields, uploads a newly picked photo, completes the stock figures
 * and hands the product to the callback given at construction, with the stock figures it opened
 * with. Work that waits holds the form through a QPointer, as the form can be closed meanwhile.
 */
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "core/translation_store.h"
#include "domain/prices/price_rules.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/image_upload.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/fourniseur_services.h"
#include "platform/sound/sound_player.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/line_input.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/gestion_equipements/product_code_scanner.h"
#include "presentation/gestion_equipements/widgets/code_bar_scan_mode_widget.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/print_price.h"
#include "presentation/core/save_hold.h"

namespace zelvora {

using palette::kDark;
namespace {

constexpr const char* kBeep = "qrc:/assets/audio/beep_caisse.wav";
// The alert level in percent of a structure that has none.
constexpr std::int64_t kDefaultAlertStock = 10;
constexpr const char* kCategoryFull =
    "Le nombre de produit pouvant etre associé à cette categorie est atteint.";

QString shown(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(""));
}

// Zero is treated like an unset figure and leaves the field empty: 12 gives "12", 0 gives an empty
// text.
QString wholeText(const std::optional<std::int64_t>& value) {
  return value && *value != 0 ? QString::number(*value) : QString();
}

// The box of a picker: its placeholder, or the choice with a close button.
class PickerBox final : public QWidget {
 public:
  // The avatar and the label let mouse events through, so a click on them reaches the box and
  // opens the menu, while the cross handles its own clicks.
  PickerBox(const QString& placeholder, std::function<void()> onOpen, std::function<void()> onClear)
      : placeholder_(placeholder), onOpen_(std::move(onOpen)) {
    setToolTip(placeholder);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(47);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(8);
    avatar_ = new QLabel(this);
    avatar_->setFixedSize(30, 30);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar_);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("clear"));
    clear_->setIcon(AppIcons::glyphIcon(Glyph::close, kDark, 18));
    clear_->setAutoRaise(true);
    QObject::connect(clear_, &QToolButton::clicked, this, [onClear = std::move(onClear)] {
      if (onClear) onClear();
    });
    row->addWidget(clear_);
    // Starts on the placeholder, which also hides the avatar and the cross.
    setValue(std::nullopt);
  }

  // None: the placeholder. An avatar colour shows the initial of the value.
  void setValue(const std::optional<QString>& value, const QString& below = {},
                std::optional<QColor> avatar = std::nullopt) {
    clear_->setVisible(value.has_value());
    avatar_->setVisible(value && avatar);
    // The avatar is drawn by hand as a filled circle with the value's first letter in upper case.
    // A value given without a colour shows no avatar.
    if (value && avatar) {
      QPixmap round(30, 30);
      round.fill(Qt::transparent);
      QPainter p(&round);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(*avatar);
      p.drawEllipse(0, 0, 30, 30);
      p.setPen(QColor(0xFD, 0xFD, 0xFE));
      p.drawText(QRect(0, 0, 30, 30), Qt::AlignCenter, value->left(1).toUpper());
      avatar_->setPixmap(round);
    }
    if (!value) {
      label_->setText(placeholder_);
      label_->setStyleSheet(QStringLiteral("color:#868793;"));
    } else {
      label_->setText(below.isEmpty() ? value->toHtmlEscaped()
                                      : value->toHtmlEscaped() + QStringLiteral("<br><b>") +
                                            below.toHtmlEscaped() + QStringLiteral("</b>"));
      label_->setStyleSheet(QStringLiteral("color:#131313;"));
    }
  }
  QString shownText() const { return label_->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC2, 0xC3, 0xC9), 1));
    p.setBrush(QColor(0xFD, 0xFD, 0xFE));
    // The half-pixel inset centres the one-pixel outline on the pixel grid, so it is neither
    // blurred nor cut at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onOpen_) {
      event->accept();
      onOpen_();
      return;
    }
    QWidget::mouseReleaseEvent(event);
  }

 private:
  QString placeholder_;
  std::function<void()> onOpen_;
  QLabel* avatar_ = nullptr;
  QLabel* label_ = nullptr;
  QToolButton* clear_ = nullptr;
};

// A menu of entries under `anchor`; a tap on one closes it, then runs it.
Popover* openEntries(QWidget* anchor, std::vector<std::pair<QString, std::function<void()>>> entries) {
  // Filled after the entries are made; they share it so that a tap can close the menu they sit in.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  // Counts the entries: it names them "entry0", "entry1" and so on, gives the first one its own
  // background, and sets the menu's height below.
  int index = 0;
  for (auto& [label, action] : entries) {
    XButton* entry = XButton::primaryFull(
        [popover, action = std::move(action)] {
          if (*popover) (*popover)->dismiss();
          if (action) action();
        },
        label,
        {.background = index == 0 ? QColor(0xEE, 0xF0, 0xF4) : QColor(0xFD, 0xFD, 0xFE),
         .borderColor = QColor(0xE1, 0xE1, 0xE4),
         .height = 38});
    entry->setObjectName(QStringLiteral("entry") + QString::number(index++));
    column->addWidget(entry);
  }
  column->addStretch(1);
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  const int width = std::max(240, anchor->width());
  // Each entry counts 38 for its button and 6 for the spacing, plus 12 for the margins. Three
  // entries give 144; seven would give 320, so the menu stays at 300 and scrolls.
  const int height = std::min(300, 12 + index * 44);
  *popover = Popover::open(anchor, content, {.size = QSize(width, height)});
  return *popover;
}

// These helpers start a form coroutine without waiting for it. The coroutines check by themselves
// whether the form still exists after a wait.
void startSave(EquipementCardAdd* form) { startDetached(form->save(), "EquipementCardAdd save"); }
void startInit(EquipementCardAdd* form) { startDetached(form->init(), "EquipementCardAdd init"); }
void startScanForComputer(EquipementCardAdd* form) {
  startDetached(form->scanForComputer(), "onScanForComputer");
}

// Waits for the creation page to end, then reloads the form's lists if the form is still there.
// The route is taken by value so that the coroutine owns it while suspended. Without a router
// nothing happens, not even the reload.
QCoro::Task<> createThenReload(QPointer<EquipementCardAdd> form, std::string route) {
  Router* router = Navigator::instance().router();
  if (!router) co_return;
  co_await router->pushAndWait(std::move(route));
  if (!form) co_return;
  co_await form->init();
}

// The menu entry that opens the creation page `route`, then reloads the pickers.
std::function<void(EquipementCardAdd*)> creation(const char* route) {
  // Captures the bare pointer, so `route` must outlive the menu entry; the callers pass string
  // literals.
  return [route](EquipementCardAdd* form) {
    startDetached(createThenReload(form, route), "EquipementCardAdd creation");
  };
}

// Relays a code read by the phone's camera to the desktop; its reply is the
// desktop's sale total.
// A picker's menu under `anchor`: first `addLabel`, which opens the creation
// page `route`, then one entry per record, which `choose` takes.
template <class R, class Label>
Popover* openPickerMenu(EquipementCardAdd* form, QWidget* anchor, const QString& addLabel,
                        std::function<void(EquipementCardAdd*)> add, const std::vector<R>& records,
                        Label labelOf, void (EquipementCardAdd::*choose)(const R&)) {
  QPointer<EquipementCardAdd> self(form);
  std::vector<std::pair<QString, std::function<void()>>> entries;
  entries.emplace_back(addLabel, [self, add = std::move(add)] {
    if (self) add(self);
  });
  for (const R& record : records) {
    // Each entry keeps its own copy of the record, as the form's list may be reloaded while the
    // menu is open.
    entries.emplace_back(labelOf(record), [self, record, choose] {
      if (self) (self.data()->*choose)(record);
    });
  }
  return openEntries(anchor, std::move(entries));
}

// Takes the controller as a shared pointer, which keeps it alive until the reply. The beep comes
// after the total has arrived, so a relay that throws stays silent.
QCoro::Task<> relay(std::shared_ptr<MenuController> menu, std::string code) {
  const double total = co_await menu->scanResultSend(code);
  menu->saleTotal.set(total);
  SoundPlayer::current().play(kBeep);
}

void startRelay(std::shared_ptr<MenuController> menu, const std::string& code) {
  startDetached(relay(std::move(menu), code), "scanResultSend");
}

}  // namespace

// The share `alertStock` in percent of the initial quantity, rounded down. With 55 pieces and no
// level set, 10 % gives 5.5 and the result is 5; a missing quantity gives 0.
std::int64_t EquipementCardAdd::qteAlertStockOf(std::optional<std::int64_t> qteInitial,
                                                std::optional<std::int64_t> alertStock) {
  // The fraction first, then the quantity: 29 % of 100 gives 28 here.
  const double fraction = static_cast<double>(alertStock.value_or(kDefaultAlertStock)) / 100;
  return static_cast<std::int64_t>(std::floor(static_cast<double>(qteInitial.value_or(0)) * fraction));
}

std::optional<std::int64_t> EquipementCardAdd::wholeOf(const QString& t) {
  return form_parts::wholeNumber(t);
}

std::optional<double> EquipementCardAdd::decimalOf(const QString& t) {
  // The qualifier is needed: a plain decimalOf would find this member again and recurse without
  // end.
  return zelvora::decimalOf(t);
}

// Copies the given product, or starts an empty one for null, so the caller's object is not touched
// by typing. opened_ is read from equipement_, which must therefore be declared before it in the
// class; it keeps the stock figures from before any typing.
EquipementCardAdd::EquipementCardAdd(std::shared_ptr<Equipement> equipement, Save onSave,
                                     QWidget* parent)
    : QWidget(parent),
      equipement_(std::make_shared<Equipement>(equipement ? *equipement : Equipement{})),
      opened_{equipement_->qteInitial, equipement_->qteRestante},
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("EquipementCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, "/equipements/create", 15, 0);
  // Without a column the form stays empty: no field is made, no list is loaded and the store is
  // not followed. Methods reached from outside must therefore cope with null fields.
  if (column == nullptr) return;
  const Equipement& e = *equipement_;

  photo_ = new PhotoField(shown(e.urlMedia), QColor(0xE1, 0xE1, 0xE4), this, 150);
  column->addWidget(photo_, 0, Qt::AlignHCenter);

  // Stays null on desktops, where the code field has no scan chooser.
  QWidget* chooser = nullptr;
  if (Platform::isPhone()) {
    auto* child = new QLabel(trText("Scanner un code bar"));
    child->setAlignment(Qt::AlignCenter);
    child->setStyleSheet(QStringLiteral(
        "background:#EEF0F4;border-radius:6px;padding:6px;color:#131313;font-size:11px;"));
    QPointer<EquipementCardAdd> self(this);
    // The first choice scans into this form; the second sends the code to the computer and leaves
    // this product unchanged.
    chooser = new CodeBarScanModeWidget(
        [self] {
          if (self) self->scanForDevice();
        },
        [self] {
          if (self) startScanForComputer(self);
        },
        child);
  }
  // Like the fields after it, writes what is typed straight into equipement_, so save has no
  // fields to collect.
  codeBar_ = form_parts::field(
      trText("Identifiant acticle/ code bar"), shown(e.codeBar),
      [this](const QString& v) {
        equipement_->codeBar = v.toStdString();
      },
      KeyboardType::text, {}, false, chooser);
  codeBar_->setObjectName(QStringLiteral("codeBar"));
  column->addWidget(codeBar_);

  name_ = form_parts::field(
      trText("Nom de la désignation/produit"), shown(e.name),
      [this](const QString& v) {
        equipement_->name = v.toStdString();
      },
      KeyboardType::text, form_parts::required(QStringLiteral("Le nom est requis")));
  name_->setObjectName(QStringLiteral("name"));
  column->addWidget(name_);

  description_ = form_parts::field(
      trText("Description de la désignation/produit"), shown(e.description),
      [this](const QString& v) {
        equipement_->description = v.toStdString();
      },
      KeyboardType::text, {}, false, nullptr, 2);
  description_->setObjectName(QStringLiteral("description"));
  column->addWidget(description_);

  auto* quantities = new QHBoxLayout;
  quantities->setSpacing(10);
  qteInitial_ = form_parts::field(
      trText("Qte initiale"), wholeText(e.qteInitial),
      [this](const QString& v) {
        equipement_->qteInitial = wholeOf(v);
      },
      KeyboardType::number,
      form_parts::required(QStringLiteral("La Quantite initial est requise")));
  qteInitial_->setWholeNumber();
  qteInitial_->setObjectName(QStringLiteral("qteInitial"));
  quantities->addWidget(qteInitial_, 1);
  // A new product has no stock field, and qteRestante_ stays null; save then takes the initial
  // quantity as its stock.
  if (e.id) {
    qteRestante_ = form_parts::field(
        trText("Qte en stock"), wholeText(e.qteRestante),
        [this](const QString& v) {
          equipement_->qteRestante = wholeOf(v);
        },
        KeyboardType::number);
    qteRestante_->setWholeNumber();
    qteRestante_->setObjectName(QStringLiteral("qteRestante"));
    quantities->addWidget(qteRestante_, 1);
  }
  column->addLayout(quantities);

  auto* prices = new QHBoxLayout;
  prices->setSpacing(10);
  // A new purchase price also recomputes the sale price shown. The callback uses sale_, which is
  // created further down; that holds because it runs on input, once the form is complete.
  XTextFieldText* prix = form_parts::field(
      trText("Prix d'achat"),
      e.prix && *e.prix != 0 ? plainAmount(*e.prix) : QString(),
      [this](const QString& v) {
        equipement_->prix = decimalOf(v);
        // The price to the cent; the margin it was made with stays the product's.
        sale_->setText(plainAmount(EquipementServices::getProduitPrise(*equipement_)));
        // Comes last so that the margin ends as keepMargin computes it, whatever the rounded text
        // in the sale field may have led to.
        keepMargin();
      },
      KeyboardType::number, form_parts::required(QStringLiteral("Le prix d'achat est requis")),
      false, new QLabel(form_parts::structureCurrency()));
  prix->setObjectName(QStringLiteral("prix"));
  prices->addWidget(prix, 1);
  // The sale price is not kept as such: it is computed from the product for display, and typing
  // one sets the margin that leads to it.
  sale_ = form_parts::field(
      trText("Prix de vente"),
      plainAmount(EquipementServices::getProduitPrise(e)),
      [this](const QString& v) {
        deriveMargin(v);
      },
      KeyboardType::number, form_parts::required(QStringLiteral("Le prix de vente est requis")),
      false, new QLabel(form_parts::structureCurrency()));
  sale_->setObjectName(QStringLiteral("sale"));
  prices->addWidget(sale_, 1);
  column->addLayout(prices);

  QPointer<EquipementCardAdd> self(this);
  // A picker box named `name` at the end of the column: a tap opens its menu
  // (`open`), the cross empties the product's field (`clear`).
  const auto addPicker = [self, column](const QString& label, const char* name,
                                        Popover* (EquipementCardAdd::*open)(),
                                        void (*clear)(Equipement&)) {
    // The box keeps a weak pointer to the form, and its cross changes the product first and
    // refreshes the boxes from it afterwards.
    auto* box = new PickerBox(
        label,
        [self, open] {
          if (self) (self.data()->*open)();
        },
        [self, clear] {
          if (!self) return;
          clear(*self->equipement_);
          // A picker has no text field to report the change, so the form is marked here as holding
          // unsaved input.
          unsaved_input::setHeld(self.data(), true);
          self->refreshPickers();
        });
    box->setObjectName(QString::fromLatin1(name));
    column->addWidget(box);
    return box;
  };
  // A category is kept as title and id, a unit as its title alone, a supplier as an embedded copy
  // and an id. Clearing has to drop every part, or a leftover id would still be saved with the
  // product.
  pickers_.category = addPicker(trText("Associer une category ? (Optionnel)"), "categoryPicker",
                                &EquipementCardAdd::openCategoryMenu, [](Equipement& e) {
                                  e.category.reset();
                                  e.categoryId.reset();
                                });
  pickers_.unite =
      addPicker(trText("Associer une unite ? (Optionnel)"), "unitePicker",
                &EquipementCardAdd::openUniteMenu, [](Equipement& e) { e.unite.reset(); });
  pickers_.fournisseur =
      addPicker(trText("Associer un fournisseur ? (Optionnel)"), "fournisseurPicker",
                &EquipementCardAdd::openFournisseurMenu, [](Equipement& e) {
                  e.fourniseurUserAccount = nullptr;
                  e.fourniseurId.reset();
                });
  // Must follow the creation of the three boxes, as it uses them without a null check.
  refreshPickers();

  XButton* save = XButton::secondary(
      [self] {
        if (self) startSave(self);
      },
      trText("Enregistre"), {.width = 130});
  save->setObjectName(QStringLiteral("save"));
  save->runsSaves();
  column->addWidget(save, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, save);

  // Runs in the background. Until a list has arrived, its menu holds just the entry that adds a
  // record.
  startInit(self);
  StoreChanges::follow(this, [self](const StoreReport& changes) {
    if (self) self->applyStoreChanges(changes);
  });
}

void EquipementCardAdd::deriveMargin(const QString& saleText) {
  // Text that gives no number counts as a sale price of 0.
  const double sale = decimalOf(saleText).value_or(0);
  // A margin that cannot be had (no purchase price) is left out, never stored as NaN.
  equipement_->margeProduit = price::marginFor(sale, equipement_->prix);
}

// Writes the margin that follows from the product's line and the structure's rates into the
// product. A current structure must be set, as it is dereferenced unchecked.
void EquipementCardAdd::keepMargin() {
  equipement_->margeProduit = price::marginOf(
      price::lineOf(*equipement_), price::ratesOf(*SessionState::shared()->currentStructure));
}

// Shows the product's choices in the three boxes. Changes go to equipement_ first and then come
// here, so the boxes hold no state of their own.
void EquipementCardAdd::refreshPickers() {
  const Equipement& e = *equipement_;
  // pickers_ stores the boxes under a more general type; the cast holds because the constructor
  // fills it with PickerBox objects.
  auto* category = static_cast<PickerBox*>(pickers_.category);
  category->setValue(e.category ? std::optional(shown(e.category)) : std::nullopt);
  auto* unite = static_cast<PickerBox*>(pickers_.unite);
  unite->setValue(e.unite ? std::optional(shown(e.unite)) : std::nullopt);
  auto* fournisseur = static_cast<PickerBox*>(pickers_.fournisseur);
  if (e.fourniseurUserAccount) {
    const FourniseurEmbedded& f = *e.fourniseurUserAccount;
    fournisseur->setValue(shown(f.nom), shown(f.adresse), colorFor(f.nom.value_or("")).toQColor());
  } else {
    fournisseur->setValue(std::nullopt);
  }
}

void EquipementCardAdd::rebuild() {
  // Without the right to the form there are no boxes for refreshPickers to fill.
  if (!allowed()) return;
  const Equipement& e = *equipement_;
  auto refill = [](XTextFieldText* field, const QString& value) {
    // Skips a field that was not built, such as the stock of a new product, and one that already
    // shows the value, so its cursor and selection stay.
    if (!field || field->text() == value) return;
    // The field being typed in keeps its text. The code field is the exception, because a scanned
    // code may arrive while it has the focus.
    if (field->lineEdit() && field->lineEdit()->hasFocus() && field->objectName() != "codeBar") {
      return;
    }
    field->setText(value);
  };
  refill(codeBar_, shown(e.codeBar));
  refill(name_, shown(e.name));
  refill(description_, shown(e.description));
  refill(qteInitial_, wholeText(e.qteInitial));
  refill(qteRestante_, wholeText(e.qteRestante));
  refreshPickers();
}

// Loads suppliers, product categories and units one after the other. Each result goes into a local
// first, and the form is checked before its member is touched, since it may have been destroyed
// during the wait.
QCoro::Task<> EquipementCardAdd::init() {
  QPointer<EquipementCardAdd> self(this);
  logLine("Nous voici deja dans _init()");
  FourniseurServices fournisseurs;
  CategoryServices categories;
  try {
    std::vector<Fourniseur> f = co_await fournisseurs.findAllFourniseurs();
    if (!self) co_return;
    listFourniseur_ = std::move(f);
    std::vector<Category> c = co_await categories.findAllCategorysByType(CategoryType::PRODUIT);
    if (!self) co_return;
    listCategoryProduit_ = std::move(c);
    std::vector<Category> u = co_await categories.findAllCategorysByType(CategoryType::UNITE);
    if (!self) co_return;
    listUnite_ = std::move(u);
  } catch (const std::exception& e) {
    // A failure is just logged. Lists loaded before it keep their new content and the rest keep
    // the old one.
    logError("EquipementCardAdd init " + errorText(e));
  }
}

void EquipementCardAdd::applyStoreChanges(const StoreReport& changes) {
  // Handled before the ids, so that categories stored again after a clearing are put back below.
  if (changes.wasCleared(Category::kClassName)) {
    listCategoryProduit_.clear();
    listUnite_.clear();
  }
  const auto& ids = changes.idsOf(Category::kClassName);
  if (ids.empty()) return;
  // Read from the current structure, which must be set. Categories of another structure are kept
  // out of the lists.
  const std::optional<std::int64_t> structureId = SessionState::shared()->currentStructure->id;
  CategoryServices categories;
  for (const Category& c : categories.storedCategories({ids.begin(), ids.end()})) {
    // Removed from both lists whatever its type is now: a category changed from PRODUIT to UNITE
    // leaves the first list and goes to the head of the second.
    for (auto* list : {&listCategoryProduit_, &listUnite_}) {
      std::erase_if(*list, [&](const Category& shown) { return shown.id == c.id; });
    }
    // A deleted category, or one of another structure, has just been taken out and is not put
    // back.
    if (c.deleteAt || c.structureId != structureId) continue;
    // Newest change first, as the pickers' lists load.
    if (c.categoryType == CategoryType::PRODUIT) listCategoryProduit_.insert(listCategoryProduit_.begin(), c);
    if (c.categoryType == CategoryType::UNITE) listUnite_.insert(listUnite_.begin(), c);
  }
}

// Opens the creation page and then selects the category made there, which it finds by comparing
// the ids before and after the reload. With 7 and 4 known and 9, 7, 4 loaded, it chooses 9. If
// nothing was created, the choice stays as it was.
QCoro::Task<> EquipementCardAdd::createCategory() {
  QPointer<EquipementCardAdd> self(this);
  // Collected before the wait, because the reload replaces the list.
  std::set<std::int64_t> known;
  for (const Category& c : listCategoryProduit_) {
    if (c.id) known.insert(*c.id);
  }
  co_await createThenReload(self, "/category/create-category-produit");
  if (!self) co_return;
  // The lists come newest first: the first unknown one was made on that page.
  for (const Category& c : listCategoryProduit_) {
    if (c.id && !known.contains(*c.id)) {
      // Goes through the same check as a choice in the menu, so the capacity rule applies here
      // too.
      chooseCategory(c);
      break;
    }
  }
}

void EquipementCardAdd::chooseCategory(const Category& category) {
  // A capacity that is unset or 0 means no limit.
  const std::int64_t capacity = category.maxItem.value_or(0);
  // A product already in this category takes no further place, so choosing it again is accepted
  // even when it is full.
  const bool already = category.id && equipement_->categoryId == category.id;
  // With a capacity of 20 and 20 products counted, the choice is refused and the product keeps its
  // former category; with 19 it is accepted.
  if (!already && capacity > 0 && category.qteItem.value_or(0) >= capacity) {
    CustomToast::errorToast(QString::fromUtf8(kCategoryFull));
    return;
  }
  equipement_->category = category.titre;
  equipement_->categoryId = category.id;
  unsaved_input::setHeld(this, true);
  refreshPickers();
}

void EquipementCardAdd::chooseUnite(const Category& unite) {
  // The title alone is kept, without an id, and no capacity is checked for units.
  equipement_->unite = unite.titre;
  unsaved_input::setHeld(this, true);
  refreshPickers();
}

void EquipementCardAdd::chooseFournisseur(const Fourniseur& fournisseur) {
  // Makes a new embedded supplier instead of changing the present one, which the product this form
  // was copied from may still share.
  equipement_->fourniseurUserAccount = std::make_shared<FourniseurEmbedded>(
      record::fromMap<FourniseurEmbedded>(record::toMap(fournisseur)));
  equipement_->fourniseurId = fournisseur.id;
  unsaved_input::setHeld(this, true);
  refreshPickers();
}

// Uses createCategory so that a newly made category is also selected. The unit and supplier menus
// just reload their lists after a creation.
Popover* EquipementCardAdd::openCategoryMenu() {
  return openPickerMenu(this, pickers_.category, trText("Ajouter une category de produit"),
                        [](EquipementCardAdd* form) {
                          startDetached(form->createCategory(), "EquipementCardAdd creation");
                        },
                        listCategoryProduit_,
                        [](const Category& c) { return shown(c.titre); },
                        &EquipementCardAdd::chooseCategory);
}

Popover* EquipementCardAdd::openUniteMenu() {
  return openPickerMenu(this, pickers_.unite, trText("Ajouter une unité de produit"),
                        creation("/category/create-category-unite"), listUnite_,
                        [](const Category& u) { return shown(u.titre); },
                        &EquipementCardAdd::chooseUnite);
}

Popover* EquipementCardAdd::openFournisseurMenu() {
  return openPickerMenu(this, pickers_.fournisseur, trText("Ajouter un fournisseur"),
                        creation("/fournisseur/create"), listFourniseur_,
                        [](const Fourniseur& f) {
                          QString label = shown(f.nom);
                          // The address helps tell suppliers of the same name apart; without one
                          // the label is the name alone.
                          if (f.adresse && !f.adresse->empty()) {
                            label += QStringLiteral(" - ") + shown(f.adresse);
                          }
                          return label;
                        },
                        &EquipementCardAdd::chooseFournisseur);
}

void EquipementCardAdd::scanForDevice() {
  const ProductCodeScanner& scanner = productCodeScanner();
  // The slot may be empty, and calling an empty std::function would throw.
  if (!scanner) {
    CustomToast::errorToast(trText("Le scanner de code bar de l'appareil n'est pas disponible"));
    return;
  }
  QPointer<EquipementCardAdd> self(this);
  scanner(window(), [self](const std::string& code) {
    logLine("MobileScannerController ---------------> " + code);
    // The form may have been closed while the camera was open; the code is then dropped without a
    // beep.
    if (!self) return;
    self->takeCode(code);
    SoundPlayer::current().play(kBeep);
  });
}

// Sets the product first, so the code is kept even when the form has no field to show it. Used by
// the device scan and by the screens for relayed codes.
void EquipementCardAdd::takeCode(const std::string& code) {
  equipement_->codeBar = code;
  if (codeBar_) codeBar_->setText(QString::fromStdString(code));
}

// Looks for the computer first, then opens the camera and relays the code read. This form's
// product is not changed here.
QCoro::Task<> EquipementCardAdd::scanForComputer() {
  QPointer<EquipementCardAdd> self(this);
  std::shared_ptr<MenuController> menu = ServiceLocator::instance().find<MenuController>();
  if (!menu) co_return;
  co_await menu->discoverLocalServer();
  // The search may outlast the form, and window() below needs it.
  if (!self) co_return;
  const ProductCodeScanner& scanner = productCodeScanner();
  if (!scanner) {
    CustomToast::errorToast(trText("Le scanner de code bar de l'appareil n'est pas disponible"));
    co_return;
  }
  // Held weakly so that an open scanner does not keep the menu controller alive; once that is
  // gone, a code read is ignored.
  std::weak_ptr<MenuController> weakMenu = menu;
  scanner(window(), [weakMenu](const std::string& code) {
    if (auto m = weakMenu.lock()) startRelay(m, code);
  });
}

// Validates, uploads a picked photo, completes the figures, then calls onSave_. A step that fails
// ends the save early and leaves the form with its input.
QCoro::Task<> EquipementCardAdd::save() {
  // Taken before the first wait, as it is needed again after the upload has suspended this
  // coroutine.
  const SaveHold hold = SaveHold::current();
  // saving_ is set during the upload, so a second click or Enter in that time does not start
  // another save.
  if (!allowed() || saving_) co_return;
  if (!XTextFieldText::validateAll(this)) co_return;
  QPointer<EquipementCardAdd> self(this);
  // Shares ownership of the product, so it outlives the form if that is closed during the upload.
  const std::shared_ptr<Equipement> record = equipement_;
  if (const std::optional<std::filesystem::path>& picked = photo_->picked()) {
    std::string extension = picked->extension().string();
    // The extension comes with its dot: ".png" becomes "png" before the check.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    if (!isAcceptedImageExtension(extension)) {
      // Only pictures go up; the file is dropped, the form stays.
      photo_->clear();
      CustomToast::errorToast(trText("Le format de l'image n'est pas pris en charge"));
      co_return;
    }
    saving_ = true;
    std::optional<std::string> address;
    try {
      address = co_await photo_->upload("equipement");
    } catch (const std::exception& e) {
      logError("EquipementCardAdd upload " + errorText(e));
      // Releases the flag so the user can try again. The picked photo is not cleared, so the next
      // save uploads it again.
      if (self) saving_ = false;
      CustomToast::errorToast();
      co_return;
    }
    // If the form was closed during the upload, the save stops here and onSave_ is not called.
    if (!self) co_return;
    saving_ = false;
    // Without an address the product keeps the picture it had.
    if (address) record->urlMedia = *address;
    // Sent once: the product holds its address now, a retry sends nothing.
    photo_->clear();
  }
  Equipement& e = *record;
  // A missing initial quantity is taken from the stock: an edit with 0 and 12 in stock stores 12.
  if (e.qteInitial.value_or(0) == 0) e.qteInitial = e.qteRestante;
  // A new product starts with its full quantity in stock: 50 typed gives 50 and 50. An edit is
  // left out, since 0 is a real stock there.
  if (!e.id && e.qteRestante.value_or(0) == 0) e.qteRestante = e.qteInitial;
  // Computed after the two lines above, as it needs the final initial quantity. With 50 and a
  // level of 10 % the alert is at 5.
  e.qteAlertStock = qteAlertStockOf(e.qteInitial, SessionState::shared()->currentStructure->alertStock);
  // The store's save holds the button as the upload did.
  const SaveHold::Resume saving(hold);
  // Hands over the form's own product, not a copy, together with the opening stock figures, from
  // which the receiver can work out the stock change typed.
  if (onSave_) onSave_(record, opened_);
}

void EquipementCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

// Found by object name, so the name given in the constructor must stay the same. Null when the
// form was not built.
XTextFieldText* EquipementCardAdd::prixField() const {
  return findChild<XTextFieldText*>(QStringLiteral("prix"));
}

XButton* EquipementCardAdd::saveButton() const {
  return findChild<XButton*>(QStringLiteral("save"));
}

// The name is set by CodeBarScanModeWidget itself. Null on desktops, where no chooser is made.
QWidget* EquipementCardAdd::scanChooser() const {
  return findChild<QWidget*>(QStringLiteral("CodeBarScanModeWidget"));
}

}  // namespace zelvora
