#include "presentation/gestion_depenses/gestion_depense_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/platform.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/depense_card.h"
#include "presentation/core/components/depense_card_add.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_depenses/controllers/gestion_depense_controller.h"

namespace zelvora {
namespace {

QCoro::Task<> saveRequest(QPointer<DepenseController> controller, Depense depense,
                          bool saveAndBack) {
  if (controller) co_await controller->addNewDepense(std::move(depense), saveAndBack);
}

}  // namespace

GestionDepenseScreen::GestionDepenseScreen(std::shared_ptr<DepenseController> controller,
                                           Router* router, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), router_(router) {
  setObjectName(QStringLiteral("GestionDepenseScreen"));
  QWidget* list = buildList();
  if (Platform::isPhone()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addWidget(list, 1);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  row->addWidget(list, 3);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("sidePanel"));
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, QColor(0xFD, 0xFD, 0xFE));
  panel->setPalette(palette);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 10, 0, 0);
  auto* title = new QLabel(QStringLiteral("Nouvelle depense"), panel);
  title->setObjectName(QStringLiteral("sideTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont f = title->font();
  f.setPixelSize(16);
  f.setWeight(QFont::Bold);
  title->setFont(f);
  panelColumn->addWidget(title);
  auto* scroll = new QScrollArea(panel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget();
  sidePanel_ = new QVBoxLayout(holder);
  sidePanel_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(holder);
  panelColumn->addWidget(scroll, 1);
  row->addWidget(panel, 2);
  controller_->depenseSideForm.bind(this, [this](const auto&) { buildSideForm(); });
}

QWidget* GestionDepenseScreen::buildList() {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  std::vector<DropDownItem<int>> items;
  for (const DepensePeriod& p : controller_->periods) {
    items.push_back(DropDownItem<int>::text(p.id, QString::fromStdString(p.label)));
  }
  QPointer<DepenseController> controller(controller_.get());
  auto* period = new XDropDownSimple<int>(
      std::move(items), controller_->selectedPeriod(),
      [controller](const int& id) {
        if (!controller) return;
        logLine("{id: " + std::to_string(id) + ", label: " +
                controller->periods[static_cast<std::size_t>(id)].label + "}");
        controller->selectedPeriod = id;
        startDetached(controller->getAllDepense(), "getAllDepense");
      },
      {}, box);
  period->setObjectName(QStringLiteral("period"));
  period_ = period;
  column->addWidget(period);

  model_ = makeRecordListModel<Depense>(this);
  filter_ = new RecordListFilter(model_, this);
  filter_->setSearchColumns({QStringLiteral("label"), QStringLiteral("commentaire")});
  search_ = new XTextSearch(
      [this](const QString& text) {
        controller_->searchDepense(text);
        filter_->setSearchText(text);
      },
      [] {}, QStringLiteral("Rechercher une depense"), 14, nullptr, box);
  if (Platform::isPhone()) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(search_, 1);
    add_ = XButton::primary([this] { openForm(); }, QStringLiteral("+"),
                            {.fontSize = 20, .height = 40, .width = 44});
    add_->setObjectName(QStringLiteral("add"));
    row->addWidget(add_);
    column->addLayout(row);
  } else {
    column->addWidget(search_);
  }

  list_ = new QListView(box);
  PullRefresh::watch(list_);
  list_->setObjectName(QStringLiteral("depenses"));
  list_->setModel(filter_);
  QPointer<Router> router = router_;
  DepenseCard::Callbacks callbacks;
  callbacks.onDelete = [controller](const Depense& d) {
    if (!controller) return;
    startDetached(controller->deletedDepense(d), "deletedDepense");
    controller->refreshApp();
    AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
  };
  callbacks.onEdit = [controller, router](const Depense& d) {
    if (!controller) return;
    controller->depenseEdit = std::make_shared<Depense>(d);
    if (router) router->push("/depenses/create");
  };
  callbacks.onUpdate = [controller](const Depense& d) {
    if (!controller) return;
    startDetached(controller->updateDepense(d), "updateDepense");
    controller->refreshApp();
  };
  cards_ = new DepenseCard(std::move(callbacks), "/depenses", this);
  cards_->install(list_);

  stack_ = new QStackedWidget(box);
  stack_->addWidget(list_);
  stack_->addWidget(new NoDataWidget(controller_.get(), stack_));
  column->addWidget(stack_, 1);

  // A reload shows the whole period again, whatever the search field holds.
  controller_->listDepense.bind(this, [this](const ObservableList<Depense>& all) {
    model_->setRecords(all.items());
    filter_->setSearchText(QString());
  });
  controller_->listDepenseDisplay.bind(this, [this](const ObservableList<Depense>& shown) {
    stack_->setCurrentIndex(shown.empty() ? 1 : 0);
  });
  controller_->refreshFlag.bind(this, [this](bool) { list_->viewport()->update(); });
  return box;
}

void GestionDepenseScreen::buildSideForm() {
  if (!sidePanel_) return;
  if (sideForm_) {
    sideForm_->hide();
    sideForm_->deleteLater();
  }
  QPointer<DepenseController> controller(controller_.get());
  sideForm_ = new DepenseCardAdd(
      controller_->depenseSideForm(),
      [controller](Depense& d) {
        startDetached(saveRequest(controller, d, false), "addNewDepense");
      });
  sidePanel_->addWidget(sideForm_);
}

void GestionDepenseScreen::openForm() {
  controller_->depenseEdit = std::make_shared<Depense>();
  if (router_) router_->push("/depenses/create");
}

DepenseCardAdd* GestionDepenseScreen::sideForm() const { return sideForm_; }

bool GestionDepenseScreen::showsNoData() const { return stack_->currentIndex() == 1; }

AddDepenseScreen::AddDepenseScreen(std::shared_ptr<DepenseController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddDepenseScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  QPointer<DepenseController> c(controller_.get());
  form_ = new DepenseCardAdd(controller_->depenseEdit(), [c](Depense& d) {
    startDetached(saveRequest(c, d, true), "addNewDepense");
  });
  if (!Platform::isPhone()) {
    // On a desktop the form keeps to a readable width.
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->addStretch(1);
    row->addWidget(form_, 2);
    row->addStretch(1);
    scroll->setWidget(holder);
  } else {
    scroll->setWidget(form_);
  }
  column->addWidget(scroll);
}

}  // namespace zelvora
