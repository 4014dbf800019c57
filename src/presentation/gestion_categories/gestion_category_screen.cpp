#include "presentation/gestion_categories/gestion_category_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/surface.h"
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

std::size_t slot(CategoryType type) { return static_cast<std::size_t>(type); }

// The side panel's raised card.
class SidePanel final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Surface::paint(p, rect(),
                   Surface::Style{.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(10),
                                  .elevation = 3});
  }
};

}  // namespace

QString GestionCategoryScreen::newTitle(CategoryType type) {
  switch (type) {
    case CategoryType::PRODUIT:
      return trText("Nouvelle category produit");
    case CategoryType::SERVICE:
    case CategoryType::UNITE:
      return trText("Nouvelle category service");
  }
  return {};
}

const char* GestionCategoryScreen::createRoute(CategoryType type) {
  switch (type) {
    case CategoryType::PRODUIT:
      return CategoryProduitCardAdd::kKind.route;
    case CategoryType::SERVICE:
      return CategoryServiceCardAdd::kKind.route;
    case CategoryType::UNITE:
      return UniteCardAdd::kKind.route;
  }
  return CategoryProduitCardAdd::kKind.route;
}

GestionCategoryScreen::GestionCategoryScreen(std::shared_ptr<CategoryController> controller,
                                             std::string route, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), route_(std::move(route)) {
  setObjectName(QStringLiteral("GestionCategoryScreen"));
  CategoryController* c = controller_.get();
  const bool phone = Platform::isPhone();

  auto* left = new QWidget;
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(phone ? 8 : 10, 10, phone ? 8 : 10, 0);
  column->setSpacing(10);
  auto* searchRow = new QHBoxLayout;
  search_ = new XTextSearch([c](const QString& t) { c->search(t); }, [] {},
                            trText("Rechercher une category ou unite"));
  search_->setObjectName(QStringLiteral("search"));
  searchRow->addWidget(search_, 1);
  if (phone && Routes::haveRoleAccess(route_)) {
    plus_ = XButton::primary(
        [c] {
          c->categoryEdit->set(std::make_shared<Category>());
          openRoute(createRoute(c->typeSelected.value()));
        },
        QStringLiteral("+"), {.fontSize = 20, .height = 44, .width = 48});
    plus_->setObjectName(QStringLiteral("plus"));
    searchRow->addWidget(plus_);
  }
  column->addLayout(searchRow);

  auto* tabRow = new QHBoxLayout;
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
  column->addLayout(tabRow);

  stack_ = new QStackedWidget;
  list_ = new QListView;
  PullRefresh::watch(list_);
  list_->setObjectName(QStringLiteral("cards"));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setResizeMode(QListView::Adjust);
  cards_[slot(CategoryType::PRODUIT)] = new CategoryProduitCard(this);
  cards_[slot(CategoryType::SERVICE)] = new CategoryServiceCard(this);
  cards_[slot(CategoryType::UNITE)] = new UniteCard(this);
  for (CategoryCard* card : cards_) {
    connect(card, &ActionCardDelegate::actionTriggered, this,
            [this](const QString& action, const QModelIndex& index, const QRect& rect) {
              cardAction(action, index, rect);
            });
  }
  noData_ = new NoDataWidget(c);
  stack_->addWidget(list_);
  stack_->addWidget(noData_);
  column->addWidget(stack_, 1);

  for (CategoryType type : kTypes) {
    QAbstractItemModel* shown = c->displayOf(type);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
      connect(shown, signal, this, [this] { updateShown(); });
    }
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { updateShown(); });
    connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { updateShown(); });
  }

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, phone ? 0 : 6, phone ? 0 : 6);
  outer->setSpacing(6);
  // The columns keep their shares whatever their contents ask for.
  left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  outer->addWidget(left, 3);
  if (!phone) {
    auto* side = new SidePanel;
    side->setObjectName(QStringLiteral("sidePanel"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(side);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("sideInner"));
    inner->setAutoFillBackground(false);
    sideColumn_ = new QVBoxLayout(inner);
    sideColumn_->setContentsMargins(8, 12, 8, 12);
    sideColumn_->setSpacing(10);
    sideTitle_ = textLabel(QString(), 17, QColor(0x13, 0x13, 0x13), QFont::Bold, inner);
    sideTitle_->setObjectName(QStringLiteral("sideTitle"));
    sideTitle_->setWordWrap(true);
    sideColumn_->addWidget(sideTitle_);
    sideColumn_->addStretch(1);
    scroll->setWidget(inner);
    sideLayout->addWidget(scroll);
    side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    outer->addWidget(side, 2);
  }

  c->typeSelected.bind(this, [this](CategoryType type) {
    showType(type);
    buildSideForm();
  });
  connect(&c->refreshFlag, &ObservableBase::changed, this, [this] {
    list_->doItemsLayout();
    list_->viewport()->update();
    buildSideForm();
  });
  connect(c, &PageController::refreshed, this, [this] { list_->viewport()->update(); });
  connect(c, &CategoryController::holdersReplaced, this, [this] { buildSideForm(); });
}

bool GestionCategoryScreen::showsList() const { return stack_->currentWidget() == list_; }

void GestionCategoryScreen::showType(CategoryType type) {
  CategoryController* c = controller_.get();
  list_->setModel(c->displayOf(type));
  cards_[slot(type)]->install(list_);
  // Deleted records keep their row at no height.
  list_->setUniformItemSizes(false);
  const QColor accent = PersonalColors::instance().primaryMainPers().toQColor();
  for (CategoryType t : kTypes) {
    const bool selected = t == type;
    tabs_[slot(t)]->setStyleSheet(
        selected ? QStringLiteral("QPushButton{background:%1;color:#FDFDFE;border:none;"
                                  "border-radius:8px;font-weight:600;padding:6px;}")
                       .arg(accent.name())
                 : QStringLiteral("QPushButton{background:#EEF0F4;color:#868793;border:none;"
                                  "border-radius:8px;padding:6px;}"));
  }
  updateShown();
}

void GestionCategoryScreen::updateShown() {
  const QAbstractItemModel* shown = controller_->displayOf(controller_->typeSelected.value());
  stack_->setCurrentWidget(shown->rowCount() == 0 ? static_cast<QWidget*>(noData_) : list_);
}

void GestionCategoryScreen::buildSideForm() {
  if (!sideColumn_) return;
  CategoryController* c = controller_.get();
  const CategoryType type = c->typeSelected.value();
  sideTitle_->setText(newTitle(type));
  disconnect(sideHolder_);
  sideHolder_ = connect(c->categorySideForm.get(), &ObservableBase::changed, this,
                        [this] { buildSideForm(); });
  QPointer<CategoryController> guard(c);
  auto onSave = [guard](std::shared_ptr<Category> category) {
    if (!guard) return;
    category->categoryType = guard->typeSelected.value();
    startDetached(guard->addNewCategory(std::move(category), false), "addNewCategory");
  };
  const std::shared_ptr<Category> record = c->categorySideForm->value();
  CategoryCardAdd* form = nullptr;
  switch (type) {
    case CategoryType::PRODUIT:
      form = new CategoryProduitCardAdd(record, onSave);
      break;
    case CategoryType::SERVICE:
      form = new CategoryServiceCardAdd(record, onSave);
      break;
    case CategoryType::UNITE:
      form = new UniteCardAdd(record, onSave);
      break;
  }
  if (sideForm_) sideForm_->deleteLater();
  sideForm_ = form;
  sideColumn_->insertWidget(1, form);
}

void GestionCategoryScreen::trigger(const QString& action, int row) {
  const QModelIndex index = list_->model()->index(row, 0);
  const CategoryType type = controller_->typeSelected.value();
  const QRect rect = cards_[slot(type)]->actionRect(list_, index, action);
  if (rect.isEmpty()) return;
  cardAction(action, index, rect);
}

void GestionCategoryScreen::cardAction(const QString& action, const QModelIndex& index,
                                       const QRect& rect) {
  const Category* shown = RecordListModel::recordAt<Category>(index);
  if (!shown) return;
  const Category category = *shown;
  CategoryController* c = controller_.get();
  QPointer<CategoryController> guard(c);
  if (action == QStringLiteral("edit")) {
    c->categoryEdit->set(std::make_shared<Category>(category));
    openRoute(createRoute(category.categoryType.value_or(c->typeSelected.value())));
  } else if (action == QStringLiteral("delete")) {
    openDeleteConfirmation(cardAnchor(list_, rect), [guard, category] {
      if (!guard) return;
      startDetached(guard->deletedCategory(category), "deletedCategory");
      guard->refreshApp();
      AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
    });
  }
}

AddCategoryScreen::AddCategoryScreen(std::shared_ptr<CategoryController> controller,
                                     const CategoryFormKind& kind, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddCategoryScreen"));
  QPointer<CategoryController> guard(controller_.get());
  form_ = new CategoryCardAdd(
      kind, controller_->categoryEdit->value(),
      [guard](std::shared_ptr<Category> category) {
        if (guard) startDetached(guard->addNewCategory(std::move(category)), "addNewCategory");
      },
      this);
}

void AddCategoryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Platform::isPhone()) {
    form_->setGeometry(rect());
    return;
  }
  const int w = std::min(width(), std::max(360, static_cast<int>(window()->width() / 2.7)));
  const int h = std::min(height() - 20, std::max(form_->sizeHint().height(), 300));
  form_->setGeometry((width() - w) / 2, 10, w, h);
}

}  // namespace zelvora
