/*
 * Shows the product list with its search, category filter and cards, and the separate form page,
 * both working on one shared EquipementController. Search text and the chosen category go to the
 * controller, whose display model feeds the list. A card action takes a copy of the row's product
 * and passes it to a menu, the form page or the delete confirmation. Products reach the forms
 * through the controller's holders: the form page reads equipementEdit once while it is built, so
 * the holder must be set before the route opens, whereas the side form is built anew when its
 * holder changes. Saves go back through detached controller tasks.
 */
#include "presentation/gestion_equipements/gestion_equipement_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "platform/urls/contact_links.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/confirm_card_delete.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/equipement_card.h"
#include "presentation/core/components/supplier_order_hook.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/popover.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_equipements/controllers/equipement_controller.h"
#include "presentation/gestion_equipements/widgets/equipement_card_add.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {
namespace {

// A missing figure is written out as the word null, so a count of 3 without a capacity reads "3 -
// null".
QString numberOrNull(const std::optional<std::int64_t>& value) {
  return value ? QString::number(*value) : QStringLiteral("null");
}

// One suggestion of the category filter: the title, and below it the type,
// the count and the capacity.
QWidget* suggestion(const Category& c) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(8, 4, 8, 4);
  column->setSpacing(0);
  // The id -1 marks the entry for every category, shown in grey. The id is optional, and an absent
  // one does not equal -1, so such a category keeps the dark colour.
  const bool all = c.id == -1;
  const QColor color = all ? QColor(0x86, 0x87, 0x93) : QColor(0x13, 0x13, 0x13);
  column->addWidget(textLabel(QString::fromStdString(c.titre.value_or("")), 13, color,
                              QFont::DemiBold, box));
  // A category without a type is labelled as a PRODUIT one.
  const QString type = QString::fromLatin1(enumLabel(c.categoryType.value_or(CategoryType::PRODUIT)).data());
  column->addWidget(textLabel(type + QStringLiteral(" |   ") + numberOrNull(c.qteItem) +
                                  QStringLiteral(" - ") + numberOrNull(c.maxItem),
                              10, color, QFont::Normal, box));
  return box;
}

// "Commander" of a product with a supplier: the supplier, a call, the order.
Popover* openOrderMenu(QWidget* anchor, const Equipement& product) {
  // The product must have a supplier, which cardAction checks before calling. This reference
  // serves while the menu is built; the buttons below keep copies.
  const FourniseurEmbedded& supplier = *product.fourniseurUserAccount;
  // The buttons are made before the pop-over exists, so they share this slot, which is filled at
  // the end. The QPointer inside turns null once the pop-over is destroyed, and a late click then
  // finds nothing to dismiss.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  auto* block = new QFrame;
  block->setObjectName(QStringLiteral("supplierBlock"));
  block->setStyleSheet(QStringLiteral("#supplierBlock{border:1px solid #E1E1E4;border-radius:8px;}"));
  auto* row = new QHBoxLayout(block);
  auto* square = new QLabel(QString::fromStdString(supplier.nom.value_or("")).left(1).toUpper());
  square->setFixedSize(50, 50);
  square->setAlignment(Qt::AlignCenter);
  square->setStyleSheet(QStringLiteral("background:%1;color:#FDFDFE;border-radius:6px;font-size:20px;")
                            .arg(colorFor(supplier.nom.value_or("")).toQColor().name()));
  row->addWidget(square);
  auto* who = new QVBoxLayout;
  who->addWidget(textLabel(QString::fromStdString(supplier.nom.value_or("")), 13,
                           QColor(0x13, 0x13, 0x13), QFont::Bold, block));
  who->addWidget(textLabel(QString::fromStdString(supplier.phone.value_or("")), 11,
                           QColor(0x13, 0x13, 0x13), QFont::Normal, block));
  who->addWidget(textLabel(QString::fromStdString(supplier.adresse.value_or("")), 10,
                           QColor(0x86, 0x87, 0x93), QFont::Normal, block));
  row->addLayout(who, 1);
  column->addWidget(block);
  // Copied because the click comes after this function has returned.
  const std::string phone = supplier.phone.value_or("");
  XButton* call = XButton::primaryFull(
      [popover, phone] {
        UrlOpener::current().open(ContactLinks::tel(QString::fromStdString(phone)));
        if (*popover) (*popover)->dismiss();
      },
      QStringLiteral("Appeler le fourniseur"), {.height = 36});
  call->setObjectName(QStringLiteral("call"));
  column->addWidget(call);
  // Holds its own copy of the product, and the anchor weakly: if that widget is gone by the time
  // of the click, the dialog opens without a parent window.
  XButton* order = XButton::primaryFull(
      [popover, product, anchor = QPointer<QWidget>(anchor)] {
        if (*popover) (*popover)->dismiss();
        // The dialog takes a full Fourniseur, so the embedded supplier is converted through its
        // map form.
        const Fourniseur f =
            record::fromMap<Fourniseur>(record::toMap(*product.fourniseurUserAccount));
        // The hook may be unset; the click then just closes the menu.
        const SupplierOrderDialog& dialog = supplierOrderDialog();
        if (dialog) dialog(f, {product}, anchor ? anchor->window() : nullptr);
      },
      QStringLiteral("Commander via Whatsapp"),
      {.background = QColor(0x00, 0x89, 0x7B), .borderColor = QColor(0x00, 0x89, 0x7B),
       .height = 36, .textColor = QColor(0xFD, 0xFD, 0xFE)});
  order->setObjectName(QStringLiteral("orderWhatsapp"));
  column->addWidget(order);
  XButton* cancel = XButton::deleteButton(
      [popover] {
        if (*popover) (*popover)->dismiss();
      },
      QStringLiteral("Annuler"), {.height = 36});
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(cancel);
  *popover = Popover::open(anchor, content, {.size = QSize(280, 250)});
  return *popover;
}

}  // namespace

// Builds the page in the order search, "+", filter row, cards, side form, and connects the
// controller's signals last. What depends on the right to the route is decided once here, from
// route_.
GestionEquipementScreen::GestionEquipementScreen(std::shared_ptr<EquipementController> controller,
                                                 std::string route, QWidget* parent)
    : ListScreenOf(std::move(controller), std::move(route), parent) {
  setObjectName(QStringLiteral("GestionEquipementScreen"));
  EquipementController* c = controller_.get();
  const bool access = Routes::haveRoleAccess(route_);
  auto* search = new XTextSearch([c](const QString& t) { c->searchEquipement(t); }, [] {},
                                 trText("Rechercher une désignation/ produit"));
  search->setObjectName(QStringLiteral("search"));
  std::function<void()> plus;
  if (access) {
    plus = [c] {
      // Puts an empty product in the holder before the route opens. Without it the form page would
      // start from the product edited last.
      c->equipementEdit->set(std::make_shared<Equipement>());
      openRoute("/equipements/create");
    };
  }
  setPage(new ListPage(c, c->listEquipementDisplay, search, std::move(plus),
                       trText("Nouvelle désignation/ produit")),
          QStringLiteral("cards"));
  // On phones, or without access, this row is not built, and categories_ and filter_ stay null.
  if (!Platform::isPhone() && access) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    categories_ = XButton::primary([] { openRoute("/category"); },
                                   trText("Gestion des categories et unités"), {.height = 40});
    categories_->setObjectName(QStringLiteral("categories"));
    rowLayout->addWidget(categories_, 10);
    // The filter's callbacks hold the controller weakly, so a call after its destruction gives an
    // empty suggestion list or does nothing.
    QPointer<EquipementController> guard(c);
    // Typing narrows listCategoryDisplay through filterCategories, the suggestions are read from
    // that list, and a choice goes to chooseCategory, which sets the product list's filter.
    filter_ = new XAutoCompleteTextFormField<Category>(
        [guard] { return guard ? guard->listCategoryDisplay.items() : std::vector<Category>{}; },
        &suggestion,
        [guard](const Category& chosen) {
          if (guard) guard->chooseCategory(chosen);
        },
        [guard](const QString& t) {
          if (guard) guard->filterCategories(t);
        },
        {.controller = &c->categoryFieldController,
         .label = trText("Categories..."),
         .hint = trText("Categories...")});
    filter_->setObjectName(QStringLiteral("categoryFilter"));
    filter_->setMinimumWidth(150);
    // As high as its label and field need (40 cut the label).
    filter_->setFixedHeight(std::max(40, filter_->sizeHint().height()));
    rowLayout->addWidget(filter_, 7);
    page()->setFilterRow(row);
  }
  cards_ = new EquipementCard({.showCommandeMenu = true, .edit = true, .remove = true}, this);
  cards_->setOrderAccess(access);
  cards_->install(list());
  handleCardActions();
  buildSideForm();

  // The flag's value carries no meaning: refreshApp flips it so that changed fires. The cards are
  // repainted and the side form, where there is one, takes its texts again from its product.
  connect(&c->refreshFlag, &ObservableBase::changed, this, [this] {
    list()->viewport()->update();
    if (EquipementCardAdd* form = sideForm()) form->rebuild();
  });
  connect(c, &PageController::refreshed, this, [this] { list()->viewport()->update(); });
  // The connection kept in sideHolder_ still watches the old holder at this point, so the side
  // form is rebuilt to follow the new one.
  connect(c, &EquipementController::holdersReplaced, this, [this] { buildSideForm(); });
  // Once the side form shares the form page's holder (after a first add), a
  // relayed code reaches it too.
  connect(c, &EquipementController::codeReceived, this, [this](const std::string& code) {
    EquipementController* shown = controller_.get();
    // Compares the holders, not the products in them. While they differ, the code belongs to the
    // form page's product and the side form must not take it.
    if (shown->equipementSideForm != shown->equipementEdit) return;
    if (EquipementCardAdd* form = sideForm()) form->takeCode(code);
  });
}

// Null again once the pop-over is destroyed, as orderMenu_ is a QPointer.
Popover* GestionEquipementScreen::orderMenu() const { return orderMenu_; }

bool GestionEquipementScreen::showsList() const { return page()->showsList(); }

// Replaces the side form with one on the holder's present product. Pages without a side panel are
// left as they are.
void GestionEquipementScreen::buildSideForm() {
  if (!page()->sidePanel()) return;
  EquipementController* c = controller_.get();
  // Drops the previous subscription first. Otherwise each rebuild would add one more, and a single
  // change of the holder would build the form several times.
  disconnect(sideHolder_);
  // A new product in the holder leads back here. This is how the form empties after a save, when
  // the controller puts in a new product.
  sideHolder_ = connect(c->equipementSideForm.get(), &ObservableBase::changed, this,
                        [this] { buildSideForm(); });
  QPointer<EquipementController> guard(c);
  auto* form = new EquipementCardAdd(
      c->equipementSideForm->value(),
      [guard](std::shared_ptr<Equipement> product, const StockOpened& opened) {
        if (guard) {
          // The false keeps the page open after the save, since this form sits beside the list and
          // has no page of its own to close.
          startDetached(guard->addNewEquipement(std::move(product), false, opened),
                        "addNewEquipement");
        }
      });
  page()->setSideForm(form);
}

void GestionEquipementScreen::cardAction(const QString& action, const QModelIndex& index,
                                         const QRect& rect) {
  // Gives null when the index holds no product, and the action is then dropped.
  const Equipement* shown = RecordListModel::recordAt<Equipement>(index);
  if (!shown) return;
  // Works on a copy, because the menu, the form page and the confirmation go on after this call,
  // while the row may change or disappear.
  const Equipement product = *shown;
  EquipementController* c = controller_.get();
  if (action == QStringLiteral("label")) {
    pdfPreviewBarCode(EquipementCard::codeOf(product));
  } else if (action == QStringLiteral("order")) {
    // A product without a supplier opens no menu; openOrderMenu relies on this check.
    if (product.fourniseurUserAccount) orderMenu_ = openOrderMenu(cardAnchor(list(), rect), product);
  } else if (action == QStringLiteral("edit")) {
    // The form page gets a separate object, so edits do not touch the row in the list. It is set
    // before the route opens, as the page reads it on construction.
    c->equipementEdit->set(std::make_shared<Equipement>(product));
    openRoute("/equipements/create");
  } else if (action == QStringLiteral("delete")) {
    // Nothing is deleted here: the confirmation receives the controller's method and the product
    // to call it with.
    confirmCardDelete(list(), rect, c, &EquipementController::deletedEquipement, product,
                      "deletedEquipement");
  }
}

// Builds the form once from the product equipementEdit holds at this moment. A later change of the
// holder does not rebuild it; relayed codes come through codeReceived instead.
AddEquipementScreen::AddEquipementScreen(std::shared_ptr<EquipementController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddEquipementScreen"));
  EquipementController* c = controller_.get();
  QPointer<EquipementController> guard(c);
  form_ = new EquipementCardAdd(
      c->equipementEdit->value(),
      [guard](std::shared_ptr<Equipement> product, const StockOpened& opened) {
        if (!guard) return;
        // The id tells an edit from a new product. It is read before the product is moved into the
        // call, and both ways close the page after the save.
        if (product->id) {
          startDetached(guard->updateEquipement(std::move(product), opened), "updateEquipement");
        } else {
          startDetached(guard->addNewEquipement(std::move(product), true, opened),
                        "addNewEquipement");
        }
      });
  auto* scroll = new QScrollArea(this);
  // A click on the form's background leaves the focus in its field.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 10, 0, 10);
  box_ = form_;
  // On phones the form fills the width. Elsewhere two equal stretches centre it, and resizeEvent
  // sets its width.
  if (Platform::isPhone()) {
    row->addWidget(form_, 1);
  } else {
    row->addStretch(1);
    row->addWidget(form_, 0, Qt::AlignTop);
    row->addStretch(1);
  }
  scroll->setWidget(inner);
  scroll_ = scroll;
  connect(&c->refreshFlag, &ObservableBase::changed, this, [this] { form_->rebuild(); });
  connect(c, &EquipementController::codeReceived, this,
          [this](const std::string& code) { form_->takeCode(code); });
}

// The scroll area is in no layout, so it is fitted to the page by hand at every resize.
void AddEquipementScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scroll_->setGeometry(rect());
  if (!Platform::isPhone()) {
    // The form takes the window's width divided by 2.7, at least 380, but stays within the page
    // less 24, a limit that does not fall below 300. A window of 1400 on a wide page gives 518; a
    // window and page of 400 give min(380, 376), so 376.
    const int wanted = std::max(380, static_cast<int>(window()->width() / 2.7));
    form_->setFixedWidth(std::min(wanted, std::max(300, width() - 24)));
  }
}

}  // namespace zelvora
