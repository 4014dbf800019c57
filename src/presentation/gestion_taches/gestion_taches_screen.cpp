#include "presentation/gestion_taches/gestion_taches_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/router.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/core/components/pull_refresh.h"
#include "presentation/gestion_taches/calendar/planning_calendar.h"
#include "presentation/gestion_taches/controllers/tache_controller.h"
#include "presentation/gestion_taches/tache_data_source.h"
#include "presentation/gestion_taches/widgets/day_strip.h"
#include "presentation/gestion_taches/widgets/tache_card.h"
#include "presentation/gestion_taches/widgets/tache_card_add.h"

namespace zelvora {
namespace {

constexpr std::int64_t kYearSeconds = 365LL * 24 * 3600;

QWidget* framedCard(QWidget* inside) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("tachePane"));
  card->setStyleSheet(
      QStringLiteral("#tachePane{background:#FDFDFE;border-radius:10px;border:1px solid #e3e5ea;}"));
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(inside);
  return card;
}

QDate stripLocalDate(const DateTime& at) {
  const DateTimeFields f = at.toLocal().fields();
  return QDate(f.year, f.month, f.day);
}

}  // namespace

GestionTacheScreen::GestionTacheScreen(std::shared_ptr<TacheController> controller, Router* router,
                                       QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), router_(router) {
  TacheController* c = controller_.get();
  switch_ = new QToolButton;
  switch_->setObjectName(QStringLiteral("viewSwitch"));
  switch_->setAutoRaise(true);
  switch_->setFixedSize(44, 44);
  switch_->setIconSize(QSize(26, 26));
  connect(switch_, &QToolButton::clicked, this, [c] {
    c->showList.set(!c->showList.value());
    c->refreshApp();
  });
  search_ = new XTextSearch([c](const QString& text) { c->searchTache(text); }, [] {},
                            QStringLiteral("Rechercher une tache"));

  strip_ = new DayStrip([c](const DayEntry& entry) {
    c->selectDay(entry.isAll() ? std::nullopt : std::optional<QDate>(stripLocalDate(entry.date)));
  });
  auto* stripScroll = new QScrollArea;
  stripScroll->setObjectName(QStringLiteral("dayStripScroll"));
  stripScroll->setWidget(strip_);
  stripScroll->setWidgetResizable(true);
  stripScroll->setFrameShape(QFrame::NoFrame);
  stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Phones swipe the strip.
  if (Platform::isPhone()) stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll->setFixedHeight(Platform::isPhone() ? 70 : 78);

  body_ = new QStackedWidget;
  noData_ = new NoDataWidget(c);
  list_ = new QListView;
  PullRefresh::watch(list_);
  list_->setObjectName(QStringLiteral("tachesList"));
  list_->setFrameShape(QFrame::NoFrame);
  model_ = makeRecordListModel<Tache>(this);
  list_->setModel(model_);
  TacheCard::Callbacks callbacks{
      .onDelete =
          [c](const Tache& t) {
            startDetached(c->deletedTache(t), "deletedTache");
            c->refreshApp();
            AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
          },
      .onEdit = [this](const Tache& t) { editTache(t); },
      .onChange = [c](const Tache& t) { startDetached(c->updateTache(t), "updateTache"); }};
  card_ = new TacheCard(std::move(callbacks), "/plannings", this);
  card_->installOn(list_);
  calendar_ = new PlanningCalendar;
  calendar_->setObjectName(QStringLiteral("planningCalendar"));
  source_ = std::make_unique<TacheDataSource>(c->listTache, c->calendarResources);
  calendar_->setDataSource(source_.get());
  connect(calendar_, &PlanningCalendar::tapped, this,
          [c](const CalendarTap& tap) { c->calendarTapped(tap.date); });
  body_->addWidget(noData_);
  body_->addWidget(list_);
  body_->addWidget(calendar_);

  auto* top = new QWidget;
  top->setFixedHeight(Platform::isPhone() ? 65 : 56);
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(0, 0, 0, 0);
  topRow->addWidget(switch_);
  topRow->addWidget(search_, 1);
  if (Platform::isPhone() && Routes::haveRoleAccess("/plannings")) {
    add_ = XButton::primary(
        [this] {
          controller_->tacheEdit.set(Tache{});
          if (router_) router_->push("/plannings/create");
        },
        QStringLiteral("+"), {.fontSize = 20});
    add_->setObjectName(QStringLiteral("addTache"));
    topRow->addWidget(add_);
  }

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(4);
  left->addWidget(top);
  left->addWidget(stripScroll);
  left->addWidget(body_, 1);
  if (Platform::isPhone()) {
    left->setContentsMargins(8, 0, 8, 0);
    setLayout(left);
  } else {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(12);
    h->addLayout(left, 3);
    auto* inside = new QWidget;
    sideColumn_ = new QVBoxLayout(inside);
    sideColumn_->setContentsMargins(2, 10, 2, 10);
    QLabel* title = textLabel(QStringLiteral("Nouvelle tache/ planning"), 18,
                              QColor(0x13, 0x13, 0x13), QFont::Bold, nullptr);
    title->setWordWrap(true);
    sideColumn_->addWidget(title);
    sideColumn_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inside);
    sideScroll_ = scroll;
    h->addWidget(framedCard(scroll), 2);
    c->tacheSideForm.bind(this, [this](const Tache&) { rebuildSideForm(); });
  }

  c->listTacheDisplay.bind(this, [this](const ObservableList<Tache>& shown) {
    model_->setRecords(shown.items());
    updateBody();
  });
  c->days.bind(this, [this](const ObservableList<DayEntry>& days) { strip_->setEntries(days.items()); });
  c->showList.bind(this, [this](bool showList) {
    if (!showList) openCalendar();
    updateBody();
  });
  c->listTache.bind(this, [this](const ObservableList<Tache>&) { calendar_->reload(); });
  c->calendarResources.bind(this,
                            [this](const ObservableList<CalendarResource>&) { calendar_->reload(); });
  c->refreshFlag.bind(this, [this](bool) { list_->viewport()->update(); });
}

GestionTacheScreen::~GestionTacheScreen() {
  // The calendar reads the data source: it goes first.
  delete calendar_;
}

QWidget* GestionTacheScreen::currentBody() const { return body_->currentWidget(); }

void GestionTacheScreen::updateBody() {
  const bool showList = controller_->showList.value();
  switch_->setIcon(showList ? AppIcons::glyphIcon(Glyph::calendar, QColor(0x13, 0x13, 0x13), 26)
                            : QIcon(AppIcons::tinted(QStringLiteral("assets/icons/menu/checklist.svg"),
                                                     QColor(0x13, 0x13, 0x13), QSize(26, 26))));
  switch_->setToolTip(showList ? QStringLiteral("Calendrier") : QStringLiteral("Liste"));
  if (!showList) {
    body_->setCurrentWidget(calendar_);
  } else if (controller_->listTacheDisplay.empty()) {
    body_->setCurrentWidget(noData_);
  } else {
    body_->setCurrentWidget(list_);
  }
}

void GestionTacheScreen::openCalendar() {
  // Each opening starts on the controller's view and date.
  const DateTime now = Clock::now();
  calendar_->setNavigableRange(now.addSeconds(-kYearSeconds), now.addSeconds(kYearSeconds));
  calendar_->setAccentColor(PersonalColors::instance().primaryMainPers().toQColor());
  calendar_->setView(controller_->calendarView.value());
  calendar_->setDisplayDate(controller_->startDate.value());
  calendar_->setSelectedDate(controller_->startDate.value());
  calendar_->reload();
}

void GestionTacheScreen::rebuildSideForm() {
  if (sideColumn_ == nullptr) return;
  if (sideForm_) {
    sideColumn_->removeWidget(sideForm_);
    sideForm_->deleteLater();
  }
  TacheController* c = controller_.get();
  sideForm_ = new TacheCardAdd(c->tacheSideForm.value(), [c](const Tache& t) {
    startDetached(c->addNewTache(t, false), "addNewTache");
  });
  // The pane is narrow on small windows.
  sideForm_->setDatesStacked(true);
  sideForm_->layout()->setContentsMargins(2, 8, 2, 8);
  sideColumn_->insertWidget(1, sideForm_);
  // The pane is never narrower than its form: the list gives way first.
  if (sideScroll_) {
    sideScroll_->setMinimumWidth(sideScroll_->widget()->minimumSizeHint().width() +
                                 sideScroll_->verticalScrollBar()->sizeHint().width() + 4);
  }
}

void GestionTacheScreen::editTache(const Tache& tache) {
  controller_->tacheEdit.set(tache);
  if (router_) router_->push("/plannings/create");
}

AddTacheScreen::AddTacheScreen(std::shared_ptr<TacheController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  TacheController* c = controller_.get();
  auto* inside = new QWidget;
  auto* v = new QVBoxLayout(inside);
  v->setContentsMargins(12, 12, 12, 12);
  form_ = new TacheCardAdd(c->tacheEdit.value(),
                           [c](const Tache& t) { startDetached(c->addNewTache(t), "addNewTache"); });
  // Centred, 1/2.7 of the width on desktops; all of it on phones.
  auto* row = new QHBoxLayout;
  if (Platform::isPhone()) {
    row->addWidget(form_, 1);
  } else {
    row->addStretch(5);
    row->addWidget(form_, 6);
    row->addStretch(5);
  }
  v->addLayout(row);
  v->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inside);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

}  // namespace zelvora
