#include "presentation/gestion_services/gestion_services_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/form_page.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_services/controllers/services_controller.h"
#include "presentation/gestion_services/widgets/services_card.h"
#include "presentation/gestion_services/widgets/services_card_add.h"

namespace zelvora {
namespace {

QWidget* framedPanel(QWidget* inside) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("servicesPane"));
  card->setStyleSheet(QStringLiteral(
      "#servicesPane{background:#FDFDFE;border-radius:10px;border:1px solid #e3e5ea;}"));
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(inside);
  return card;
}

QScrollArea* scrolling(QWidget* inside) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(inside);
  return scroll;
}

}  // namespace

GestionServicesScreen::GestionServicesScreen(std::shared_ptr<ServicesController> controller,
                                             Router* router, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), router_(router) {
  ServicesController* c = controller_.get();
  search_ = new XTextSearch([c](const QString& text) { c->searchEquipement(text); }, [] {},
                            QStringLiteral("Rechercher un service"));
  if (Platform::isPhone()) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 0, 8, 0);
    auto* top = new QWidget;
    top->setFixedHeight(65);
    auto* h = new QHBoxLayout(top);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(search_, 1);
    if (Routes::haveRoleAccess("/services")) {
      add_ = XButton::primary(
          [this] {
            controller_->setServiceEdit(Equipement{});
            if (router_) router_->push("/services/create");
          },
          QStringLiteral("+"), {.fontSize = 20});
      add_->setObjectName(QStringLiteral("addService"));
      h->addWidget(add_);
    }
    v->addWidget(top);
    v->addWidget(buildList(), 1);
  } else {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->addWidget(search_);
    left->addWidget(buildList(), 1);
    h->addLayout(left, 3);

    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(12, 12, 12, 12);
    QLabel* title = textLabel(QStringLiteral("Nouvelle main oeuvre/ service"), 18,
                              QColor(0x13, 0x13, 0x13), QFont::Bold, nullptr);
    title->setWordWrap(true);
    column->addWidget(title);
    side_ = new ServicesCardAdd(c->serviceSideForm, [c](const Equipement& service) {
      startDetached(c->addNewEquipement(service, false), "addNewEquipement");
    });
    column->addWidget(side_);
    column->addStretch(1);
    h->addWidget(framedPanel(scrolling(inside)), 2);
  }
}

QWidget* GestionServicesScreen::buildList() {
  stack_ = new QStackedWidget;
  noData_ = new NoDataWidget(controller_.get());
  list_ = new QListView;
  PullRefresh::watch(list_);
  list_->setObjectName(QStringLiteral("servicesList"));
  model_ = makeRecordListModel<Equipement>(this);
  list_->setModel(model_);
  card_ = new ServicesCard([this](const Equipement& service) { deleteService(service); },
                           [this](const Equipement& service) { editService(service); }, this);
  card_->installOn(list_);
  stack_->addWidget(noData_);
  stack_->addWidget(list_);
  controller_->listServicesDisplay.bind(this, [this](const ObservableList<Equipement>& shown) {
    model_->setRecords(shown.items());
    stack_->setCurrentWidget(shown.empty() ? static_cast<QWidget*>(noData_) : list_);
  });
  controller_->refreshFlag.bind(this, [this](bool) {
    list_->doItemsLayout();
    list_->viewport()->update();
  });
  return stack_;
}

void GestionServicesScreen::deleteService(const Equipement& service) {
  startDetached(controller_->deletedEquipement(service), "deletedEquipement");
  controller_->refreshApp();
  AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
}

void GestionServicesScreen::editService(const Equipement& service) {
  controller_->setServiceEdit(service);
  if (router_) router_->push("/services/create");
}

AddServicesScreen::AddServicesScreen(std::shared_ptr<ServicesController> controller,
                                     QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  ServicesController* c = controller_.get();
  form_ = new ServicesCardAdd(c->serviceEdit, [c](const Equipement& service) {
    startDetached(c->addNewEquipement(service), "addNewEquipement");
  });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new FormPage(form_, QStringLiteral("servicesFormBox"), {.boxDivisor = 2.7}));
}

}  // namespace zelvora
