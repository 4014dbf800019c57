/*
 * Shows the navigation panel and turns taps into page changes. The entries come from the installed
 * page rows, sorted once, and are filtered by role each time a panel is built. Header and entry
 * tiles share one scroll area, with a fixed footer below it when expanded. Store reports can
 * rebuild the header, and a new header or a resized viewport makes fitHeight share out the height
 * again. A current structure must be in the session before a panel is built, and a current user
 * too for the expanded form.
 */
#include "presentation/main/side_menu.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/detached_task.h"
#include "core/record/enumeration.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "infrastructure/dal/store_changes.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/page_text.h"
#include "presentation/core/confirm_dialog.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/navigator.h"
#include "presentation/core/network_image.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/router.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/page_rows_table.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

const QColor kMenuGrey(0xC2, 0xC3, 0xC9);

// A widget that runs an action when tapped.
class Tappable final : public QWidget {
 public:
  Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) {
      // Runs a local copy, since the action may destroy this widget, and the stored function with
      // it, while it is still running.
      const auto tap = onTap_;
      tap();
    }
  }

 private:
  std::function<void()> onTap_;
};

QLabel* centred(const QString& text, int pixelSize, const QColor& color, bool bold, QWidget* parent) {
  QLabel* label = textLabel(text, pixelSize, color, bold ? QFont::Bold : QFont::Normal, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// The thickness is cut to whole pixels but is at least 1, so 0.5 still draws a line. The gap
// counts above and below: thickness 1 with gap 15 asks for 31 pixels.
QWidget* separator(QWidget* parent, qreal thickness, int gap, const QString& name) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, gap, 0, gap);
  auto* line = new QWidget(box);
  line->setFixedHeight(std::max(1, static_cast<int>(thickness)));
  line->setStyleSheet(QStringLiteral("background: #FDFDFE;"));
  layout->addWidget(line);
  return box;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the page rows must be
// installed before then; rows added later would not appear.
const std::vector<SideMenu::Entry>& SideMenu::entries() {
  static const std::vector<Entry> list = [] {
    std::vector<std::pair<int, Entry>> ordered;
    for (const PageRow& row : installedPageRows()) {
      if (!row.menu) continue;
      const MenuEntry& m = *row.menu;
      ordered.push_back({m.order, Entry{m.label, row.path, m.icon, m.group}});
    }
    // A stable sort keeps rows with the same order number in the sequence in which they were
    // installed.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> out;
    for (auto& [_, entry] : ordered) out.push_back(std::move(entry));
    return out;
  }();
  return list;
}

SideMenu::SideMenu(QString version, std::function<void()> onToggle,
                   std::function<void()> beforeNavigate,
                   std::function<void(const QVariant&)> afterNavigate, bool minMenu, QWidget* parent,
                   std::string route)
    : QWidget(parent),
      currentRoute_(std::move(route)),
      version_(std::move(version)),
      onToggle_(std::move(onToggle)),
      beforeNavigate_(std::move(beforeNavigate)),
      afterNavigate_(std::move(afterNavigate)),
      minMenu_(minMenu) {
  setObjectName(QStringLiteral("SideMenu"));
  setFixedWidth(minMenu_ ? 70 : 300);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QScrollArea* scroll = Surface::clearScroll(this);
  scroll_ = scroll;
  // A tap on an entry leaves the focus in the field of the page it leaves.
  scroll->setFocusPolicy(Qt::NoFocus);
  // Where the entries are taller than the room, a thin bar tells that there is more.
  scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(253, 253, 254, 90); border-radius: 3px;"
      " min-height: 30px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  // The viewport is watched rather than the panel because its height is what the header and
  // entries have to share. scroll_ is already set here, as eventFilter compares against its
  // viewport.
  scroll->viewport()->installEventFilter(this);
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);
  header_ = buildHeader(*SessionState::shared()->currentStructure);
  column->addWidget(header_);
  // A rename (or new logo, address) of the current structure, saved here or
  // pulled, shows in the header as the store reports it.
  if (!minMenu_) {
    StoreChanges::follow(this, [this](const StoreReport& changes) {
      // The id is read again at each report, so after a change of current structure the header
      // follows the new one.
      const std::optional<std::int64_t> id = SessionState::shared()->currentStructure->id;
      if (!id || !changes.idsOf(Structure::kClassName).contains(*id)) return;
      const Structure stored = LocalStoreServices::storedStructure(*id);
      // The header stays as it is when the record read back does not carry the id asked for or is
      // marked deleted.
      if (stored.id == id && !stored.deleteAt) showHeader(stored);
    });
  }

  const std::string current = currentRoute();
  // Starting at "A" avoids a separator above the first entry when that entry is in group A. Groups
  // A, A, B, B give a single separator, before the first B.
  std::string lastGroup = "A";
  for (const Entry& e : entries()) {
    // Skipped before the group is compared, so a group hidden entirely from this role leaves no
    // separator behind.
    if (!Routes::roleController(e.path)) continue;
    if (e.group != lastGroup) column->addWidget(separator(content, 1, 15, QStringLiteral("separator")));
    lastGroup = e.group;
    const std::string path = e.path;
    // A tile is selected when its path occurs anywhere in the current route, so a route
    // "/a/details" selects the entry "/a".
    auto* tile = new DrawerListTile(
        QString::fromStdString(e.label), QString::fromStdString(e.icon),
        [this, path] { navigate(path); }, current.find(path) != std::string::npos,
        QString::fromStdString(e.group), !minMenu_, content);
    // If several tiles match, the last one is kept and is the one scrolled into view.
    if (tile->isSelected()) selected_ = tile;
    column->addWidget(tile);
  }

  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);
  // The footer stays under the entries, never scrolled away.
  if (!minMenu_) {
    outer->addSpacing(15);
    outer->addWidget(separator(this, 0.5, 0, QStringLiteral("footerLine")));
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 10, 16, 10);
    footerColumn->setSpacing(10);
    logout_ = XButton::primaryFull([this] { openLogoutConfirmation(); },
                                   QStringLiteral("Deconnexion"),
                                   {.background = QColor(0xFF, 0x4C, 0x00, 179),
                                    .borderColor = QColor(0xFF, 0x4C, 0x00, 128),
                                    .borderRadius = Corners::all(10),
                                    .height = 35,
                                    .textColor = kLight});
    logout_->setObjectName(QStringLiteral("logout"));
    footerColumn->addWidget(logout_);
    QLabel* versionText = centred(QStringLiteral("Zelvora manager \n Verion:") + version_, 14,
                                  QColor(0xEE, 0xEE, 0xEA, 128), false, footer);
    versionText->setObjectName(QStringLiteral("version"));
    footerColumn->addWidget(versionText);
    outer->addWidget(footer);
  }
}

// The new header starts at its full height, so fitHeight has to run again to give the entries
// their room back.
void SideMenu::showHeader(const Structure& structure) {
  QWidget* fresh = buildHeader(structure);
  // The swap comes before the deletion because replaceWidget has to find the old header in the
  // layout. It also moves the new one from the panel into the scrolled content.
  header_->parentWidget()->layout()->replaceWidget(header_, fresh);
  delete header_;
  header_ = fresh;
  fitHeight();
}

// Both forms are tappable and run onToggle_. The collapsed one returns early with just an icon and
// reads neither the structure nor the current user.
QWidget* SideMenu::buildHeader(const Structure& s) {
  if (minMenu_) {
    auto* toggle = new Tappable(onToggle_, this);
    toggle->setObjectName(QStringLiteral("toggle"));
    auto* layout = new QVBoxLayout(toggle);
    layout->setContentsMargins(0, 16, 0, 16);
    auto* icon = new QLabel(toggle);
    icon->setPixmap(AppIcons::tinted(QStringLiteral("assets/icons/menu/fullscreen_exit.svg"), kMenuGrey,
                                     QSize(26, 26)));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return toggle;
  }
  const UserAccount& u = *SessionState::shared()->currentUser;
  auto* header = new Tappable(onToggle_, this);
  header->setObjectName(QStringLiteral("toggle"));
  header->setFixedHeight(kHeaderHeight);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(4);
  // The logo centred, the expand/collapse icon at the top right of its row.
  constexpr int kIcon = 26;
  auto* logoRow = new QHBoxLayout;
  logoRow->setSpacing(0);
  // This blank is as wide as the icon at the other end of the row. With equal stretches on both
  // sides of the logo, it keeps the logo in the true centre.
  logoRow->addSpacing(kIcon);
  logoRow->addStretch(1);
  auto* icon = new QLabel(header);
  icon->setPixmap(AppIcons::tinted(QStringLiteral("assets/icons/menu/fullscreen.svg"), kMenuGrey,
                                   QSize(kIcon, kIcon)));
  icon->setFixedSize(kIcon, kIcon);
  const bool withPhoto = u.profileImage && !u.profileImage->empty();
  const QColor behind =
      withPhoto ? HexColor::fromHex(u.color).toQColor() : QColor(Qt::transparent);
  auto* logo = new NetworkImage(QString::fromStdString(s.urlMediaLogo.value_or("")), behind,
                                QSize(70, 70), NetworkImage::Shape::circle, 35, header);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setFixedSize(70, 70);
  // A missing logo address and an empty one are treated alike: the bundled logo is shown.
  if (!s.urlMediaLogo || s.urlMediaLogo->empty()) {
    logo->setPicture(AppIcons::cover(QStringLiteral("assets/logo.svg"), QSize(70, 70)));
  }
  logoRow->addWidget(logo);
  logoRow->addStretch(1);
  logoRow->addWidget(icon, 0, Qt::AlignTop);
  column->addLayout(logoRow);
  const std::string name = s.name.value_or("Votre boutique") + "," + s.societeType.value_or("");
  QLabel* structureLine = centred(QString::fromStdString(name), 16, kLight, true, header);
  structureLine->setObjectName(QStringLiteral("structure"));
  column->addWidget(structureLine);
  QLabel* address =
      centred(QString::fromStdString(s.adresse.value_or("")), 11, kLight, false, header);
  address->setObjectName(QStringLiteral("adresse"));
  // Limits the address to two lines of text: a line spacing of 14 gives 30 pixels. This also
  // bounds the height the header can ask for in fitHeight.
  address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(address);
  column->addSpacing(7);
  const std::string user = u.firstName.value_or("") + " " + u.lastName.value_or("") + "-" +
                           std::string(enumLabel(u.role.value_or(UserRole::MANAGER)));
  QLabel* userLine = centred(QString::fromStdString(user), 12, kMenuGrey, false, header);
  userLine->setObjectName(QStringLiteral("user"));
  column->addWidget(userLine);
  // Takes up the spare height, so the lines stay together at the top when the header is taller
  // than they need.
  column->addStretch();
  return header;
}

// With neither a given route nor a router the result is empty. No entry path can be found in it,
// so no tile is selected.
std::string SideMenu::currentRoute() const {
  if (!currentRoute_.empty()) return currentRoute_;
  Router* router = Navigator::instance().router();
  return router ? router->currentRoute() : std::string();
}

std::vector<DrawerListTile*> SideMenu::tiles() const {
  const QList<DrawerListTile*> found = findChildren<DrawerListTile*>();
  return {found.begin(), found.end()};
}

// beforeNavigate_ runs first, even when the navigation is then dropped because there is no router
// or the page is already open.
void SideMenu::navigate(const std::string& path) {
  if (beforeNavigate_) beforeNavigate_();
  Router* router = Navigator::instance().router();
  // This compares whole routes, unlike the partial match that selects a tile: from "/a/details", a
  // tap on "/a" still navigates.
  if (!router || currentRoute() == path) return;
  auto after = afterNavigate_;
  // Everything the coroutine needs is passed as a parameter, so its frame holds its own copies.
  // The lambda object is gone after the first suspension, and the panel may be too by the time the
  // pushed page returns its result.
  startDetached(
      [](QPointer<Router> r, std::string p,
         std::function<void(const QVariant&)> done) -> QCoro::Task<> {
        // A page of the stack on this route holding unsaved input shows it.
        const QVariant result = co_await r->pushAndWait(p);
        if (done) done(result);
      }(router, path, std::move(after)),
      "SideMenu navigate");
}

void SideMenu::openLogoutConfirmation() {
  // The confirm action is created before open() returns the dialog, so it captures a shared cell
  // that the assignment below fills. Copying the still empty QPointer instead would leave the
  // action without a dialog to finish.
  auto dialog = std::make_shared<QPointer<ConfirmDialog>>();
  *dialog = ConfirmDialog::open(
      this, {.title = QStringLiteral("Deconnexion"),
             .content = QStringLiteral("Vous allez etre deconnecte"),
             .onConfirm = [dialog] {
               auto menu = ServiceLocator::instance().find<MenuController>();
               if (!menu) return;
               startDetached(
                   [](std::shared_ptr<MenuController> m,
                      std::shared_ptr<QPointer<ConfirmDialog>> d) -> QCoro::Task<> {
                     co_await m->disconnect();
                     // The dialog may have been destroyed while disconnect() was awaited; the
                     // QPointer is then null.
                     if (*d) (*d)->finish(false);
                   }(menu, dialog),
                   "disconnect");
             }});
}

// This only listens: the event is passed on in every case, so the viewport still handles its own
// resize.
bool SideMenu::eventFilter(QObject* watched, QEvent* event) {
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) fitHeight();
  return QWidget::eventFilter(watched, event);
}

void SideMenu::fitHeight() {
  // The event filter is installed before the content is set, so a resize can arrive while there is
  // nothing to measure.
  if (!scroll_ || !scroll_->widget()) return;
  if (!minMenu_ && header_) {
    // The header gives its spare height to the entries, down to what its lines need;
    // where that is not enough, the entries close up (down to kLeastPadding) so that
    // the whole menu shows without scrolling.
    QLayout* lines = header_->layout();
    const int width = scroll_->viewport()->width();
    // The least header height is what its lines need at the viewport's width. Capping it at
    // kHeaderHeight keeps the lower bound of the clamp below from passing the upper one.
    const int compact = std::min(kHeaderHeight, lines->hasHeightForWidth()
                                                    ? lines->totalHeightForWidth(width)
                                                    : lines->totalSizeHint().height());
    const std::vector<DrawerListTile*> all = tiles();
    const int count = static_cast<int>(all.size());
    // All tiles are given the same padding below, so the first one speaks for the rest.
    const int padding = all.empty() ? DrawerListTile::kPadding : all.front()->padding();
    // The height of the content without the header, worked out as if each tile had its full
    // padding. Ten tiles now 2 below full add back 2 * 10 * 2 = 40. Starting from full padding
    // makes the result independent of the last pass, so the entries open up again when the panel
    // grows.
    int entries = scroll_->widget()->layout()->sizeHint().height() - header_->minimumHeight() +
                  2 * count * (DrawerListTile::kPadding - padding);
    const int over = compact + entries - scroll_->viewport()->height();
    // Each pixel of padding removed saves two per tile, and the division rounds up so that the
    // overflow is covered. With 10 tiles and 45 pixels over, (45 + 19) / 20 = 3, which frees 60.
    // The clamp stops at kLeastPadding; beyond that the area scrolls.
    const int closer =
        over > 0 && count > 0
            ? std::clamp((over + 2 * count - 1) / (2 * count), 0,
                         DrawerListTile::kPadding - kLeastPadding)
            : 0;
    for (DrawerListTile* tile : all) tile->setPadding(DrawerListTile::kPadding - closer);
    entries -= 2 * count * closer;
    // The header takes what the entries leave. With a viewport of 700, entries of 500 give it 200,
    // if its lines fit in that; entries of 400 would leave 300, which is cut to 240.
    const int height =
        std::clamp(scroll_->viewport()->height() - entries, compact, kHeaderHeight);
    if (header_->minimumHeight() != height) header_->setFixedHeight(height);
  }
  if (!selected_) return;
  // The open page's entry in view once the entries are laid out.
  const QPointer<DrawerListTile> tile = selected_;
  const QPointer<QScrollArea> scroll = scroll_;
  // The zero timer waits for control to return to the event loop, when the tile or scroll area may
  // already be gone, hence the QPointers. activate() applies pending height changes first, so the
  // scroll uses the tile's new position.
  QTimer::singleShot(0, this, [tile, scroll] {
    if (!tile || !scroll) return;
    scroll->widget()->layout()->activate();
    scroll->ensureWidgetVisible(tile, 0, 0);
  });
}

void SideMenu::mousePressEvent(QMouseEvent* event) {
  // Taps on the panel stay in it (the drawer's barrier closes on the rest).
  event->accept();
}

void SideMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is read at each paint, so a changed personal colour shows at the next repaint.
  p.fillRect(rect(), PersonalColors::instance().primaryMainPers().toQColor());
}

}  // namespace zelvora
