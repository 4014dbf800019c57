/*
 * Builds the frame around a page: top bar, role gate and side menu, in a phone or a desktop layout
 * chosen once in the constructor. The menu controller holds the shared state (folding, version,
 * badge count, sync percent); its change signals drive the rebuild and update methods. On desktop,
 * resizeEvent switches between a column menu and a folded one whose full form opens as a drawer,
 * then fits the top bar. Asynchronous work is started detached, so callbacks that may outlive the
 * frame hold it through a QPointer.
 */
#include "presentation/main/screen_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/page_controller.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "infrastructure/navigation/nav.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/page_text.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/navigator.h"
#include "presentation/core/profile_card.h"
#include "presentation/core/router.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_auto_complete_text_form_field.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/frame_slots.h"
#include "presentation/main/side_menu.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {
namespace {

constexpr int kSearchMinWidth = 160;

// A filled box, raised when `elevation` is set.
class Bar final : public QWidget {
 public:
  Bar(QColor fill, int elevation, QWidget* parent)
      : QWidget(parent), fill_(fill), elevation_(elevation) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (elevation_ == 0) {
      p.fillRect(rect(), fill_);
      return;
    }
    // The bottom `elevation` pixels are kept for the shadow, so layouts inside a raised bar add
    // that much to their bottom margin.
    p.fillRect(rect().adjusted(0, 0, 0, -elevation_), fill_);
    for (int i = 0; i < elevation_; ++i) {
      p.fillRect(QRect(0, height() - elevation_ + i, width(), 1),
                 QColor(0, 0, 0, 40 - i * 40 / elevation_));
    }
  }

 private:
  QColor fill_;
  int elevation_;
};

// The dimmed area around the open drawer: a tap closes the drawer.
class DrawerBarrier final : public QWidget {
 public:
  DrawerBarrier(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting the press keeps it from travelling on to the frame underneath.
    event->accept();
    if (onTap_) {
      // The callback runs from a copy, so it stays whole even if the tap ends up destroying this
      // barrier.
      const auto tap = onTap_;
      tap();
    }
  }

 private:
  std::function<void()> onTap_;
};

QToolButton* iconButton(const QString& asset, const QColor& color, int size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(QIcon(AppIcons::tinted(asset, color, QSize(size, size))));
  button->setIconSize(QSize(size, size));
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
  return button;
}

QLabel* iconLabel(const QString& asset, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(AppIcons::tinted(asset, color, QSize(size, size)));
  // The box is 8 larger than the icon each way, so a 29 pixel icon takes 37 by 37.
  label->setFixedSize(size + 8, size + 8);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QLabel* titleText(const std::string& text, QWidget* parent) {
  QLabel* label = textLabel(QString::fromStdString(text), 18, kDark, QFont::Medium, parent);
  label->setObjectName(QStringLiteral("pageTitle"));
  return label;
}

}  // namespace

QString ScreenFrame::badgeText(int count) {
  if (count < 1) return {};
  if (count > 9) return QStringLiteral("+9");
  return QString::number(count);
}

ScreenFrame::ScreenFrame(QWidget* body, PageController* pageController, std::string route,
                         bool simple, QWidget* parent)
    : QWidget(parent),
      menu_(ServiceLocator::instance().find<MenuController>()),
      pageController_(pageController),
      route_(std::move(route)),
      simple_(simple),
      phone_(Platform::isPhone()),
      body_(body) {
  // Checked before anything is built, because the builders and the signal connections below use
  // menu_ without testing it.
  if (!menu_) throw ServiceNotFound("a screen frame needs the menu controller");
  setObjectName(simple_ ? QStringLiteral("MenuScreenSimple") : QStringLiteral("MenuScreen"));
  // An empty route means the page now on top. It is settled here, before the builders run, because
  // the title, the role gate and the side menu all depend on it.
  if (route_.empty()) {
    if (Router* r = menu_->router()) route_ = r->currentRoute();
  }
  // Without auto fill a plain child widget does not paint the Window colour set below.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
  setPalette(palette);
  // Keys (the phone's back) reach it, but a click on its background leaves
  // the focus in the field that has it.
  setFocusPolicy(Qt::TabFocus);

  // Created without a parent because its place differs: on a phone it becomes the frame's own
  // layout, on desktop it is nested in a row beside the menu column.
  auto* main = new QVBoxLayout();
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  if (phone_) {
    setLayout(main);
    buildPhone(main);
  } else {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    menuColumn_ = new QHBoxLayout();
    menuColumn_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(menuColumn_);
    row->addLayout(main, 1);
    buildDesktop(main);
    rebuildSideMenu();
    // Folding is kept in the menu controller, not in the frame, so a new frame starts with the
    // current choice. Passing `this` as context ends the connection with the frame.
    connect(&menu_->minMenu, &ObservableBase::changed, this, [this] { rebuildSideMenu(); });
    connect(&menu_->version, &ObservableBase::changed, this, [this] { rebuildSideMenu(); });
  }
  connect(&menu_->notificationCount, &ObservableBase::changed, this, [this] { updateBadge(); });
  connect(&menu_->syncPercent, &ObservableBase::changed, this, [this] { updateProgress(); });
  // The signals report only later changes, so the current values are applied once by hand. This
  // has to follow the builders, which create the labels being updated.
  updateBadge();
  updateProgress();
  auto* refresh = new QShortcut(QKeySequence::Refresh, this);
  connect(refresh, &QShortcut::activated, this, [this] { pullToRefresh(); });
}

// gate_ is set by both layout builders, so it is valid once the constructor has finished.
QWidget* ScreenFrame::gatedContent() const { return gate_->currentWidget(); }

void ScreenFrame::buildDesktop(QVBoxLayout* main) {
  auto* bar = new Bar(QColor(0xFD, 0xFD, 0xFE), 5, this);
  bar->setObjectName(QStringLiteral("topBar"));
  auto* row = new QHBoxLayout(bar);
  // The bottom margin of 13 is the top's 8 plus the 5 pixels of shadow the bar draws.
  row->setContentsMargins(16, 8, 12, 13);
  row->setSpacing(8);
  if (simple_) {
    QToolButton* close = iconButton(QStringLiteral("assets/icons/menu/close.svg"), kDark, 23, bar);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QToolButton::clicked, this, [this] { closePage(); });
    row->addWidget(close);
    row->addSpacing(10);
  }
  bar_.title = titleText(menu_ ? Nav::getPageNameWithRoute(route_) : std::string(), bar);
  row->addWidget(bar_.title);
  row->addStretch();
  // A simple frame has no search field; bar_.search then stays null, and fitTopBar allows for
  // that.
  if (!simple_) row->addWidget(buildSearch());
  row->addWidget(buildActions(true));
  main->addWidget(bar);
  main->addWidget(buildGatedBody(), 1);
}

void ScreenFrame::buildPhone(QVBoxLayout* main) {
  auto* bar = new Bar(QColor(0xE1, 0xE1, 0xE4), 5, this);
  bar->setObjectName(QStringLiteral("topBar"));
  auto* row = new QHBoxLayout(bar);
  // The same rule as on desktop: 6 at the top, 6 plus the 5 pixel shadow at the bottom.
  row->setContentsMargins(8, 6, 8, 11);
  row->setSpacing(4);
  if (simple_) {
    QToolButton* back =
        iconButton(QStringLiteral("assets/icons/menu/arrow_back.svg"), kDark, 23, bar);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QToolButton::clicked, this, [this] { closePage(); });
    row->addWidget(back);
  } else {
    QToolButton* drawerButton =
        iconButton(QStringLiteral("assets/icons/menu/menu.svg"), kDark, 23, bar);
    drawerButton->setObjectName(QStringLiteral("openDrawer"));
    connect(drawerButton, &QToolButton::clicked, this, [this] { openDrawer(); });
    row->addWidget(drawerButton);
  }
  row->addStretch();
  // The progress text goes into the title row below instead. A simple phone frame has none, so
  // bar_.progress stays null and updateProgress returns early.
  row->addWidget(buildActions(false));
  main->addWidget(bar);

  auto* titleRow = new Bar(AppColors::bgColor.toQColor(), 0, this);
  titleRow->setObjectName(QStringLiteral("titleRow"));
  auto* titleLayout = new QHBoxLayout(titleRow);
  titleLayout->setContentsMargins(16, 8, 16, 8);
  bar_.title = titleText(Nav::getPageNameWithRoute(route_), titleRow);
  titleLayout->addWidget(bar_.title);
  titleLayout->addStretch();
  if (!simple_) {
    bar_.progress = new QLabel(titleRow);
    bar_.progress->setObjectName(QStringLiteral("progress"));
    QFont font = bar_.progress->font();
    font.setPixelSize(10);
    font.setBold(true);
    bar_.progress->setFont(font);
    titleLayout->addWidget(bar_.progress);
    QToolButton* smallSync =
        iconButton(QStringLiteral("assets/icons/menu/sync.svg"), kDark, 18, titleRow);
    connect(smallSync, &QToolButton::clicked, this, [this] {
      // pageController_ is a QPointer, so a tap after the page's controller is gone does nothing.
      if (pageController_) startDetached(pageController_->onReady(), "frame sync");
    });
    titleLayout->addWidget(smallSync);
  }
  main->addWidget(titleRow);
  main->addWidget(buildGatedBody(), 1);
}

// Shared by both layouts. It creates the badge, which updateBadge uses without a null test, so
// every layout has to call it. fitTopBar and syncButton find its parts by object name, so renaming
// those breaks them.
QWidget* ScreenFrame::buildActions(bool withProgress) {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("actions"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // 1. Sync: the page reloads its own data.
  const QColor syncColor(0x13, 0x13, 0x13, simple_ ? 128 : 153);
  QToolButton* sync = iconButton(QStringLiteral("assets/icons/menu/sync.svg"), syncColor, 25, box);
  sync->setObjectName(QStringLiteral("sync"));
  connect(sync, &QToolButton::clicked, this, [this] {
    if (pageController_) startDetached(pageController_->onReady(), "frame sync");
  });
  row->addWidget(sync);
  if (withProgress) {
    bar_.progress = new QLabel(box);
    bar_.progress->setObjectName(QStringLiteral("progress"));
    QFont font = bar_.progress->font();
    font.setPixelSize(10);
    font.setBold(true);
    bar_.progress->setFont(font);
    row->addWidget(bar_.progress);
  }
  // 2. Export.
  QLabel* cloud = iconLabel(QStringLiteral("assets/icons/menu/cloud_download.svg"), kDark, 29, nullptr);
  cloud->setObjectName(QStringLiteral("export"));
  row->addWidget(FrameSlots::instance().exportDataWidget(cloud));
  // 3. Notifications, with the unseen-count badge.
  QToolButton* bell = iconButton(QStringLiteral("assets/icons/menu_notification.svg"), kDark, 23, box);
  bell->setObjectName(QStringLiteral("bell"));
  // The fixed size gives updateBadge a reliable width to place the badge against, even before the
  // first layout pass.
  bell->setFixedSize(38, 36);
  bar_.badge = new QLabel(bell);
  bar_.badge->setObjectName(QStringLiteral("badge"));
  bar_.badge->setAlignment(Qt::AlignCenter);
  QFont badgeFont = bar_.badge->font();
  badgeFont.setPixelSize(8);
  bar_.badge->setFont(badgeFont);
  bar_.badge->setStyleSheet(QStringLiteral(
      "QLabel { background: rgba(244, 67, 54, 230); color: #FFFFFF; border-radius: 6px; "
      "padding: 0px 3px; }"));
  connect(bell, &QToolButton::clicked, this, [this] {
    const QSize screen = window() ? window()->size() : size();
    startDetached(menu_->openNotification(screen, window()), "openNotification");
  });
  row->addWidget(bell);
  // 4. Attendance.
  QLabel* presence = iconLabel(QStringLiteral("assets/icons/menu/checklist.svg"), kDark, 29, nullptr);
  presence->setObjectName(QStringLiteral("presence"));
  row->addWidget(FrameSlots::instance().checkPresenceWidget(presence));
  // 5. The current user.
  row->addWidget(new ProfileCard(box));
  return box;
}

QWidget* ScreenFrame::buildGatedBody() {
  gate_ = new QStackedWidget(this);
  gate_->setObjectName(QStringLiteral("gate"));
  // Pulls anywhere in the page: at the top of its scrollable areas, or on the page itself.
  new PullRefresh(gate_, [this] { pullToRefresh(); });
  // Access is decided once, when the frame is built; a later change of role takes effect only in a
  // new frame.
  gateOpen_ = Routes::haveRoleAccess(route_);
  // The body joins the stack even when access is refused, so the stack owns it and deletes it with
  // the frame.
  if (body_) gate_->addWidget(body_);
  if (!gateOpen_) {
    auto* refused = new BrokenLink(gate_);
    gate_->addWidget(refused);
    // Needed because a QStackedWidget shows the first widget it was given, which would be the
    // refused body.
    gate_->setCurrentWidget(refused);
  } else if (!body_) {
    // An empty page stands in for a missing body, so gatedContent() still returns a widget.
    gate_->addWidget(new QWidget(gate_));
  }
  return gate_;
}

QWidget* ScreenFrame::buildSearch() {
  MenuController* menu = menu_.get();
  QPointer<ScreenFrame> self(this);
  auto* field = new XAutoCompleteTextFormField<NamedPage>(
      [menu] { return menu->displayedSearchPages.items(); },
      [](const NamedPage& page) { return new QLabel(QString::fromStdString(page.title)); },
      [self, menu](const NamedPage& page) {
        // The text belongs to the menu controller and outlives this frame, so both it and the
        // filter are reset before moving on; otherwise the next frame's field would open with the
        // old search.
        menu->searchTextController.clear();
        menu->filterSearchPages(QString());
        Router* r = menu->router();
        // Choosing the page already on top pushes nothing, which avoids a second copy of it in the
        // history.
        if (!r || r->currentRoute() == page.path) return;
        r->push(page.path);
      },
      [menu](const QString& text) { menu->filterSearchPages(text); },
      {.controller = &menu->searchTextController,
       .label = QStringLiteral("Rechercher une fonctionnalite"),
       .hint = QStringLiteral("Rechercher une fonctionnalite"),
       .suffixIcon = AppIcons::glyphIcon(Glyph::search, kDark, 20)},
      this);
  field->setObjectName(QStringLiteral("featureSearch"));
  // 300 wide where there is room, narrower down to kSearchMinWidth.
  field->setFixedHeight(46);
  // Never so narrow that its label is cut.
  field->setMinimumWidth(std::max(kSearchMinWidth, field->minimumSizeHint().width()));
  field->setMaximumWidth(300);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bar_.search = field;
  return field;
}

// True for desktop widths from 1 to 959; 960 is already wide. During construction the width is not
// final yet, so resizeEvent asks again and rebuilds the menu if the answer has changed.
bool ScreenFrame::isNarrow() const { return !phone_ && width() > 0 && width() < kFoldMenuBelow; }

void ScreenFrame::rebuildSideMenu() {
  if (phone_) return;
  if (sideMenu_) delete sideMenu_.data();
  MenuController* menu = menu_.get();
  // Remembers which form the menu was built in. resizeEvent compares it with the current width,
  // and openDrawer allows a desktop drawer only while it is true.
  builtNarrow_ = isNarrow();
  // A narrow window keeps the menu folded; its toggle opens the whole menu over the page.
  QPointer<ScreenFrame> self(this);
  // Only the shared value is flipped here; the menu itself changes through the signal connected in
  // the constructor.
  std::function<void()> toggle = [menu] { menu->minMenu = !menu->minMenu(); };
  if (builtNarrow_) {
    toggle = [self] {
      if (self) self->openDrawer();
    };
  }
  // A narrow window folds the menu without touching minMenu, so widening it again brings back the
  // user's own choice.
  sideMenu_ = new SideMenu(QString::fromStdString(menu->version()), std::move(toggle), [] {},
                           [](const QVariant&) {}, builtNarrow_ || menu->minMenu(), this, route_);
  menuColumn_->addWidget(sideMenu_);
}

bool ScreenFrame::isDrawerOpen() const { return drawer_ && drawer_->isVisible(); }

void ScreenFrame::openDrawer() {
  if (isDrawerOpen()) return;
  // On a phone only the full frame has a drawer, not the simple one. On desktop it exists only
  // while the column is folded for width: a window 1200 wide returns here even if the user folded
  // the menu.
  if (phone_ ? simple_ : !builtNarrow_) return;
  // A barrier over the frame with the side menu along its left side.
  QPointer<ScreenFrame> self(this);
  auto* barrier = new DrawerBarrier(
      [self] {
        if (self) self->closeDrawer();
      },
      this);
  barrier->setObjectName(QStringLiteral("drawer"));
  // A QWidget subclass without its own painting needs this attribute for its style sheet
  // background to be drawn. The #drawer selector keeps that colour off the menu inside.
  barrier->setAttribute(Qt::WA_StyledBackground);
  barrier->setStyleSheet(QStringLiteral("#drawer { background: rgba(0, 0, 0, 80); }"));
  // The barrier lies outside every layout, so resizeEvent has to resize it along with the frame.
  barrier->setGeometry(rect());
  // On a phone the header opens the settings; on a narrow desktop it folds the menu again.
  std::function<void()> header = [self] {
    if (!self) return;
    // The drawer closes before the push, so it does not stay open over the page left behind.
    self->closeDrawer();
    if (Router* r = self->menu_->router()) r->push("/reglages");
  };
  if (!phone_) {
    header = [self] {
      if (self) self->closeDrawer();
    };
  }
  auto* menu = new SideMenu(
      QString::fromStdString(menu_->version()), std::move(header),
      [self] {
        if (self) self->closeDrawer();
      },
      [](const QVariant&) {}, phone_ && menu_->minMenu(), barrier, route_);
  menu->setObjectName(QStringLiteral("drawerMenu"));
  menu->setGeometry(0, 0, menu->width(), height());
  // On desktop sideMenu_ keeps pointing at the column's menu, whose width fitTopBar subtracts.
  if (phone_) sideMenu_ = menu;
  barrier->show();
  barrier->raise();
  drawer_ = barrier;
  // Registers the drawer as an overlay together with the way to close it. closeDrawer takes the
  // entry out again, whichever way the drawer is closed.
  Navigator::instance().pushOverlay(barrier, [self] {
    if (self) self->closeDrawer();
  });
}

void ScreenFrame::closeDrawer() {
  if (!drawer_) return;
  QWidget* d = drawer_.data();
  Navigator::instance().removeOverlay(d);
  d->hide();
  // Deletion waits for the event loop because this often runs inside a click handler of the
  // barrier or of its menu. Clearing drawer_ at once makes a second call return early and lets a
  // new drawer open.
  d->deleteLater();
  drawer_.clear();
}

// Shared by the pull gesture and the refresh shortcut. The task is not awaited, so this returns
// before the reload is done.
void ScreenFrame::pullToRefresh() {
  if (phone_) {
    if (pageController_) startDetached(pageController_->onReady(), "pull to refresh");
    return;
  }
  startDetached(menu_->onReady(), "pull to refresh");
}

QCoro::Task<bool> ScreenFrame::backPress() {
  // The overlay blocks input: a back press then does nothing.
  if (AppLoadingOverlay::instance()->isShowing()) co_return false;
  QPointer<ScreenFrame> self(this);
  if (pageController_) pageController_->refresh();
  // The local copy keeps the controller alive while the coroutine is suspended, even if the frame
  // is deleted meanwhile. After the wait only the local result is used, no member.
  std::shared_ptr<MenuController> menu = menu_;
  // On the start page nothing is closed here; the result only says whether leaving is allowed, and
  // keyPressEvent then closes the window.
  if (route_ == Routes::initialRoute()) {
    const bool leave = co_await menu->onWillPop();
    co_return leave;
  }
  if (!self) co_return false;
  closePage();
  co_return true;
}

void ScreenFrame::closePage() {
  Router* r = menu_->router();
  if (r) r->back();
}

void ScreenFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Back) {
    event->accept();
    QPointer<ScreenFrame> self(this);
    startDetached(
        [](QPointer<ScreenFrame> frame) -> QCoro::Task<> {
          if (!frame) co_return;
          // Read before the wait, since the frame may no longer exist afterwards.
          const bool startPage = frame->route_ == Routes::initialRoute();
          const bool through = co_await frame->backPress();
          // On other pages backPress has already closed the page, so the window closes only when
          // the start page allows it. The frame is tested again because the wait may have outlived
          // it.
          if (through && startPage && frame && frame->window()) frame->window()->close();
        }(self),
        "back press");
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScreenFrame::fitTopBar() {
  if (phone_ || !bar_.title) return;
  QWidget* bar = bar_.title->parentWidget();
  auto* profile = bar->findChild<ProfileCard*>();
  QLabel* name = profile ? profile->nameLabel() : nullptr;
  const QMargins m = bar->layout()->contentsMargins();
  const int spacing = bar->layout()->spacing();
  // Taken from the frame's width rather than the bar's, which the layout may not have updated yet
  // during a resize. With a frame of 1000, a side menu of 200 and margins of 16 and 12, the room
  // is 772.
  const int room = (menuColumn_ ? width() - (sideMenu_ ? sideMenu_->width() : 0) : width()) -
                   m.left() - m.right();
  QWidget* actions = bar->findChild<QWidget*>(QStringLiteral("actions"));
  // The least width the bar needs. The name counts through the size hint of the actions, so hiding
  // it lowers the total; the search field counts at its minimum width even while hidden.
  auto needed = [&] {
    int total = bar_.title->minimumSizeHint().width() + spacing;
    if (QWidget* close = bar->findChild<QWidget*>(QStringLiteral("close"))) {
      // The 10 repeats the extra spacing buildDesktop puts after the close button; change both
      // together.
      total += close->sizeHint().width() + 10 + spacing;
    }
    if (bar_.search) total += bar_.search->minimumWidth() + spacing;
    if (actions) total += actions->sizeHint().width();
    return total;
  };
  // The user's name gives way first, then the search field: the title and the
  // icons always show whole.
  if (name) name->setVisible(true);
  if (bar_.search) bar_.search->setVisible(true);
  // The size hint of the actions comes from their layout, so the layout is brought up to date
  // after each change of visibility instead of waiting for the event loop.
  if (actions) actions->layout()->activate();
  if (name && needed() > room) {
    name->setVisible(false);
    if (actions) actions->layout()->activate();
  }
  if (bar_.search && needed() > room) bar_.search->setVisible(false);
}

void ScreenFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when the width crosses the limit: 1000 to 900 does, 900 to 800 does not.
  // menuColumn_ is null on phones, which skips this. It comes before fitTopBar because the fit
  // subtracts the new menu's width.
  if (menuColumn_ && isNarrow() != builtNarrow_) {
    closeDrawer();
    rebuildSideMenu();
  }
  fitTopBar();
  if (drawer_) {
    drawer_->setGeometry(rect());
    // The drawer's menu keeps its width and only follows the height.
    if (auto* menu = drawer_->findChild<SideMenu*>()) menu->setGeometry(0, 0, menu->width(), height());
  }
}

void ScreenFrame::updateBadge() {
  const QString text = badgeText(menu_->notificationCount());
  bar_.badge->setText(text);
  bar_.badge->setVisible(!text.isEmpty());
  // The size has to be settled before the move, which aligns the badge to the button's right edge:
  // a badge 14 wide on the 38 wide bell lands at x 24.
  bar_.badge->adjustSize();
  bar_.badge->move(bar_.badge->parentWidget()->width() - bar_.badge->width(), 0);
}

void ScreenFrame::updateProgress() {
  if (!bar_.progress) return;
  const double percent = menu_->syncPercent();
  // Both ends count as idle, so 0 and 100 hide the label, while 42.5 shows "42.5%".
  const bool shown = percent > 0 && percent < 100;
  bar_.progress->setText(shown ? QString::number(percent, 'f', 1) + QStringLiteral("%")
                               : QString());
  bar_.progress->setVisible(shown);
}

QWidget* ScreenFrame::bellButton() const {
  return bar_.badge ? bar_.badge->parentWidget() : nullptr;
}

QWidget* ScreenFrame::syncButton() const {
  // The small sync button in the phone's title row has no object name, so this finds the one made
  // by buildActions.
  return findChild<QWidget*>(QStringLiteral("sync"));
}

}  // namespace zelvora
