/*
 * Shows categories and units in one list view whose model and card delegate change with the chosen
 * tab, next to an optional side form. A tab click only tells the controller; the view follows when
 * `typeSelected` reports the change, through showType() and then buildSideForm(). The plus button
 * and a card's edit action first put a record into `categoryEdit` and then open the form route, as
 * AddCategoryScreen reads that holder once, when it is built. Saves and deletions go through the
 * controller, whose signals bring the list and the side form up to date.
 */
#include "presentation/gestion_categories/gestion_category_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/confirm_card_delete.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_categories/controllers/category_controller.h"
#include "presentation/gestion_categories/widgets/category_card.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {
namespace {

constexpr std::array<CategoryType, 3> kTypes{CategoryType::PRODUIT, CategoryType::SERVICE,
                                             CategoryType::UNITE};

// The enumerator's value is the index into the three-element arrays, with no range check, so the
// values must stay within 0 to 2 and in the order of the tab labels.
std::size_t slot(CategoryType type) { return static_cast<std::size_t>(type); }

}  // namespace

QString GestionCategoryScreen::newTitle(CategoryType type) {
  switch (type) {
    case CategoryType::PRODUIT:
      return trText("Nouvelle category produit");
    case CategoryType::SERVICE:
    case CategoryType::UNITE:
      return trText("Nouvelle category service");
  }
  // Reached only by a value that is none of the three kinds.
  return {};
}

const char* GestionCategoryScreen::createRoute(CategoryType type) {
  return categoryFormKind(type).route;
}

GestionCategoryScreen::GestionCategoryScreen(std::shared_ptr<CategoryController> controller,
                                             std::string route, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), route_(std::move(route)) {
  setObjectName(QStringLiteral("GestionCategoryScreen"));
  CategoryController* c = controller_.get();
  search_ = new XTextSearch([c](const QString& t) { c->search(t); }, [] {},
                            trText("Rechercher une category ou unite"));
  search_->setObjectName(QStringLiteral("search"));
  std::function<void()> plus;
  // Without the right to the route `plus` stays an empty function, and the page then has no plus
  // button.
  if (Routes::haveRoleAccess(route_)) {
    plus = [c] {
      // A blank record replaces whatever was edited last; otherwise the form would open on that
      // older record. The kind is read at the click, so the route follows the tab shown then.
      c->categoryEdit->set(std::make_shared<Category>());
      openRoute(createRoute(c->typeSelected.value()));
    };
  }
  page_ = new ListPage(c, c->displayOf(c->typeSelected.value()), search_, std::move(plus),
                       newTitle(c->typeSelected.value()), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page_);
  plus_ = page_->plusButton();
  list_ = page_->listView();
  // Found by object name, so it depends on ListPage naming that label "sideTitle". These pointers
  // are taken before the handlers below are connected, because showType() and buildSideForm() use
  // them.
  sideTitle_ = page_->findChild<QLabel*>(QStringLiteral("sideTitle"));

  // The tabs: one list a kind.
  auto* tabs = new QWidget;
  auto* tabRow = new QHBoxLayout(tabs);
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(6);
  const std::array<const char*, 3> labels{"Produit", "Services", "Unités"};
  for (CategoryType type : kTypes) {
    auto* tab = new QPushButton(trText(labels[slot(type)]));
    tab->setObjectName(QStringLiteral("tab") + QString::number(static_cast<int>(type)));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setMinimumHeight(38);
    connect(tab, &QPushButton::clicked, this, [c, type] { c->selectType(type); });
    tabs_[slot(type)] = tab;
    tabRow->addWidget(tab, 1);
  }
  page_->setFilterRow(tabs);

  // All three delegates live as long as the screen and are connected once here; showType() only
  // changes which one the list uses.
  cards_[slot(CategoryType::PRODUIT)] = new CategoryProduitCard(this);
  cards_[slot(CategoryType::SERVICE)] = new CategoryServiceCard(this);
  cards_[slot(CategoryType::UNITE)] = new UniteCard(this);
  for (CategoryCard* card : cards_) {
    connect(card, &ActionCardDelegate::actionTriggered, this,
            [this](const QString& action, const QModelIndex& index, const QRect& rect) {
              cardAction(action, index, rect);
            });
  }

  c->typeSelected.bind(this, [this](CategoryType type) {
    showType(type);
    buildSideForm();
  });
  // A deleted record's card has height 0, so the rows must be laid out again: a repaint alone
  // would keep the old heights.
  connect(&c->refreshFlag, &ObservableBase::changed, this, [this] {
    list_->doItemsLayout();
    list_->viewport()->update();
    buildSideForm();
  });
  connect(c, &PageController::refreshed, this, [this] { list_->viewport()->update(); });
  // The controller has put new holder objects in place, so the side form must let go of the old
  // one and listen to the new one.
  connect(c, &CategoryController::holdersReplaced, this, [this] { buildSideForm(); });
}

NoDataWidget* GestionCategoryScreen::noData() const { return page_->noData(); }

bool GestionCategoryScreen::showsList() const { return page_->showsList(); }

// The model and the card delegate change together, since the card decides whether a count line is
// drawn: units have none.
void GestionCategoryScreen::showType(CategoryType type) {
  CategoryController* c = controller_.get();
  page_->setShownModel(c->displayOf(type));
  cards_[slot(type)]->install(list_);
  // Deleted records keep their row at no height.
  list_->setUniformItemSizes(false);
  const QColor accent = PersonalColors::instance().primaryMainPers().toQColor();
  // Every tab is styled again, not just the new one, so that the tab chosen before loses its
  // accent colour.
  for (CategoryType t : kTypes) {
    const bool selected = t == type;
    tabs_[slot(t)]->setStyleSheet(
        selected ? QStringLiteral("QPushButton{background:%1;color:#FDFDFE;border:none;"
                                  "border-radius:8px;font-weight:600;padding:6px;}")
                       .arg(accent.name())
                 : QStringLiteral("QPushButton{background:#EEF0F4;color:#868793;border:none;"
                                  "border-radius:8px;padding:6px;}"));
  }
}

void GestionCategoryScreen::buildSideForm() {
  if (!page_->sidePanel()) return;
  CategoryController* c = controller_.get();
  const CategoryType type = c->typeSelected.value();
  sideTitle_->setText(newTitle(type));
  // The former connection goes first. Without this each run would add another, and one change of
  // the holder would call this method several times.
  disconnect(sideHolder_);
  sideHolder_ = connect(c->categorySideForm.get(), &ObservableBase::changed, this,
                        [this] { buildSideForm(); });
  const std::shared_ptr<Category> opened = c->categorySideForm->value();
  // Several signals lead here, and many of them leave the record and the kind as they were. The
  // form edits its own copy, so a needless rebuild would throw away what the user has typed.
  if (!sideOpening_.needsBuild({opened, type}, sideForm_)) return;
  QPointer<CategoryController> guard(c);
  auto onSave = [guard](std::shared_ptr<Category> category) {
    if (!guard) return;
    // Takes the tab selected at the moment of saving, over the type the form has already set.
    category->categoryType = guard->typeSelected.value();
    startDetached(guard->addNewCategory(std::move(category), false), "addNewCategory");
  };
  auto* form = new CategoryCardAdd(categoryFormKind(type), opened, onSave);
  // The form is made without a parent and handed to the page. `sideForm_` is a QPointer, so it
  // turns null by itself when the form is destroyed.
  sideForm_ = form;
  page_->setSideForm(form);
}

void GestionCategoryScreen::trigger(const QString& action, int row) {
  cards_[slot(controller_->typeSelected.value())]->trigger(list_, row, action);
}

void GestionCategoryScreen::cardAction(const QString& action, const QModelIndex& index,
                                       const QRect& rect) {
  const Category* shown = RecordListModel::recordAt<Category>(index);
  if (!shown) return;
  // Copied out of the model, so that the steps below do not depend on the row's record staying
  // where it is.
  const Category category = *shown;
  CategoryController* c = controller_.get();
  if (action == QStringLiteral("edit")) {
    c->categoryEdit->set(std::make_shared<Category>(category));
    // A record without a type counts as one of the open tab: on "Services" it opens
    // "/category/create-category-service".
    openRoute(createRoute(category.categoryType.value_or(c->typeSelected.value())));
  } else if (action == QStringLiteral("delete")) {
    confirmCardDelete(list_, rect, c, &CategoryController::deletedCategory, category,
                      "deletedCategory");
  }
}

// The record is read from `categoryEdit` here and not followed afterwards, so the holder must be
// set before the route is opened.
AddCategoryScreen::AddCategoryScreen(std::shared_ptr<CategoryController> controller,
                                     const CategoryFormKind& kind, QWidget* parent)
    : FormScreen(std::move(controller), parent) {
  setObjectName(QStringLiteral("AddCategoryScreen"));
  QPointer<CategoryController> guard(controller_.get());
  form_ = new CategoryCardAdd(
      kind, controller_->categoryEdit->value(),
      [guard](std::shared_ptr<Category> category) {
        // New and edited records both come this way, since the edit action opens the same form.
        // The type stays the one the form's kind has set, whatever tab is selected.
        if (guard) startDetached(guard->addNewCategory(std::move(category)), "addNewCategory");
      },
      this);
  centreForm(360, 300);
}

}  // namespace zelvora
