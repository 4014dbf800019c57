#include "presentation/gestion_commandes/gestion_commande_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/router.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/gestion_commandes/controllers/gestion_commande_controller.h"
#include "presentation/gestion_commandes/widgets/commande_card.h"
#include "presentation/gestion_commandes/widgets/commande_card_add.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {
namespace {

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

QCoro::Task<> save(QPointer<GestionCommandeController> controller, Commande commande,
                   bool saveAndBack) {
  if (controller) co_await controller->insertCommande(std::move(commande), saveAndBack);
}

}  // namespace

GestionCommandeScreen::GestionCommandeScreen(std::shared_ptr<GestionCommandeController> controller,
                                             std::string route, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), route_(std::move(route)) {
  setObjectName(QStringLiteral("GestionCommandeScreen"));
  QWidget* list = buildList();
  if (Platform::isPhone()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(list);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  row->addWidget(list, 1);
  auto* panel = new SidePanel(this);
  panel->setObjectName(QStringLiteral("sidePanel"));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 10, 0, 0);
  auto* title = new QLabel(trText("Nouvelle commande de produit"), panel);
  title->setObjectName(QStringLiteral("sideTitle"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  QFont f = title->font();
  f.setPixelSize(16);
  f.setBold(true);
  title->setFont(f);
  panelColumn->addWidget(title);
  auto* scroll = new QScrollArea(panel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget();
  holder->setAutoFillBackground(false);
  sidePanel_ = new QVBoxLayout(holder);
  sidePanel_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(holder);
  panelColumn->addWidget(scroll, 1);
  row->addWidget(panel, 1);
  connect(controller_.get(), &GestionCommandeController::holdersReplaced, this, [this] {
    if (sideForm_) sideForm_->setCommande(controller_->commandeSideForm->value());
  });
  buildSideForm();
}

QWidget* GestionCommandeScreen::buildList() {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const bool access = Routes::haveRoleAccess(route_);
  QPointer<GestionCommandeController> controller(controller_.get());

  std::vector<DropDownItem<CommandeStatus>> items;
  for (const CommandeStatus s : enumValues<CommandeStatus>()) {
    const std::string_view label = enumLabel(s);
    items.push_back(DropDownItem<CommandeStatus>::text(
        s, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
  }
  auto* status = new XDropDownSimple<CommandeStatus>(
      std::move(items), controller_->statusFilter.value(),
      [controller](const CommandeStatus& s) {
        if (!controller) return;
        controller->statusFilter.set(s);
        startDetached(controller->getAllCommande(), "getAllCommande");
      },
      {}, box);
  status->setObjectName(QStringLiteral("status"));
  status_ = status;
  if (Platform::isPhone()) {
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(status, 1);
    if (access) {
      add_ = XButton::primary(
          [controller] {
            if (!controller) return;
            controller->commandeEdit->set(
                std::make_shared<Commande>(GestionCommandeController::blankCommande()));
            if (Router* router = Navigator::instance().router()) router->push("/commandes/create");
          },
          QStringLiteral("+"), {.fontSize = 20, .height = 44, .width = 48});
      add_->setObjectName(QStringLiteral("add"));
      row->addWidget(add_);
    }
    column->addLayout(row);
  } else {
    column->addWidget(status);
  }

  list_ = new QListView(box);
  PullRefresh::watch(list_);
  list_->setObjectName(QStringLiteral("commandes"));
  list_->setModel(controller_->commandes);
  CommandeCard::Callbacks callbacks;
  if (access) {
    callbacks.onChange = [controller](const Commande& c) {
      if (!controller) return;
      controller->commandes->upsert(c);
      startDetached(controller->updateCommande(c), "updateCommande");
      controller->refreshApp();
    };
    callbacks.onDelete = [controller](const Commande& c) {
      if (!controller) return;
      if (c.commandeStatus == CommandeStatus::ANNULER) {
        startDetached(controller->deleteCommande(c), "deleteCommande");
        AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
      } else {
        Commande cancelled = c;
        cancelled.commandeStatus = CommandeStatus::ANNULER;
        controller->commandes->upsert(cancelled);
        startDetached(controller->updateCommande(cancelled), "updateCommande");
      }
      controller->refreshApp();
    };
  }
  cards_ = new CommandeCard(std::move(callbacks), route_, controller_->commandeServices, this);
  cards_->installOn(list_);

  stack_ = new QStackedWidget(box);
  stack_->addWidget(list_);
  stack_->addWidget(new NoDataWidget(controller_.get(), stack_));
  column->addWidget(stack_, 1);
  auto updateEmpty = [this] {
    stack_->setCurrentIndex(controller_->commandes->rowCount() == 0 ? 1 : 0);
  };
  connect(controller_->commandes, &QAbstractItemModel::modelReset, this, updateEmpty);
  connect(controller_->commandes, &QAbstractItemModel::rowsInserted, this, updateEmpty);
  connect(controller_->commandes, &QAbstractItemModel::rowsRemoved, this, updateEmpty);
  updateEmpty();
  connect(&controller_->refreshFlag, &ObservableBase::changed, this, [this] {
    list_->doItemsLayout();
    list_->viewport()->update();
  });
  return box;
}

void GestionCommandeScreen::buildSideForm() {
  if (!sidePanel_) return;
  QPointer<GestionCommandeController> controller(controller_.get());
  sideForm_ = new CommandeCardAdd(
      controller_->commandeSideForm->value(),
      [controller](Commande& c) { startDetached(save(controller, c, false), "insertCommande"); },
      this);
  sidePanel_->addWidget(sideForm_);
}

bool GestionCommandeScreen::showsNoData() const { return stack_->currentIndex() == 1; }

AddCommandeScreen::AddCommandeScreen(std::shared_ptr<GestionCommandeController> controller,
                                     QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddCommandeScreen"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  build();
  connect(controller_.get(), &GestionCommandeController::holdersReplaced, this, [this] {
    if (form_) form_->setCommande(controller_->commandeEdit->value());
  });
}

void AddCommandeScreen::build() {
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPointer<GestionCommandeController> controller(controller_.get());
  form_ = new CommandeCardAdd(
      controller_->commandeEdit->value(),
      [controller](Commande& c) { startDetached(save(controller, c, true), "insertCommande"); },
      this);
  if (Platform::isPhone()) {
    scroll->setWidget(form_);
  } else {
    auto* holder = new QWidget();
    auto* row = new QHBoxLayout(holder);
    row->addStretch(1);
    row->addWidget(form_, 2);
    row->addStretch(1);
    scroll->setWidget(holder);
  }
  column_->addWidget(scroll);
}

}  // namespace zelvora
