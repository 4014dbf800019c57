/*
 * Shows the user's structures in a panel under a top bar with a back control and a button for
 * adding one. The screen has no layout of its own: layOut places the bar and the panel by hand,
 * once at construction and again at each resize, while the contents of both use ordinary layouts.
 * The list itself is a StructureList fed by the shared RegisterController, and pulling it down
 * runs refreshList, which starts that controller's initialisation again.
 */
#include "presentation/register/mes_structures_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/widgets/structure_list.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/components/pull_refresh.h"

namespace zelvora {
namespace {

// The light panel with curved corners (desktop); plain on a phone.
class Panel : public QWidget {
 public:
  Panel(bool boxed, QWidget* parent) : QWidget(parent), boxed_(boxed) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // On a phone nothing is drawn, so the screen's own background shows through.
    if (!boxed_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Surface::paint(p, rect(),
                   Surface::Style{.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(16)});
  }

 private:
  bool boxed_;
};

}  // namespace

MesStructuresScreen::MesStructuresScreen(std::shared_ptr<RegisterController> controller,
                                         QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("MesStructuresScreen"));
  // Needed for the palette's Window colour below to be painted; a child widget does not fill its
  // background by default.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, AppColors::bgColor.toQColor());
  setPalette(pal);
  const bool phone = Platform::isPhone();

  topBar_ = new QWidget(this);
  topBar_->setObjectName(QStringLiteral("topBar"));
  auto* bar = new QHBoxLayout(topBar_);
  bar->setContentsMargins(12, 8, 12, 8);
  auto* back = new QPushButton(QStringLiteral("←"), topBar_);
  back->setObjectName(QStringLiteral("back"));
  back->setFlat(true);
  back->setCursor(Qt::PointingHandCursor);
  back->setFixedSize(36, 36);
  back->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 22px; color: #131313; }"));
  connect(back, &QPushButton::clicked, this, [] {
    if (Router* router = Navigator::instance().router()) router->back();
  });
  bar->addWidget(back);
  QLabel* title = textLabel(trText("Vos structures"), 18, kDark, QFont::Bold, topBar_);
  title->setObjectName(QStringLiteral("title"));
  // The stretch of 1 gives the title the free width and so pushes the add button to the right
  // edge.
  bar->addWidget(title, 1);
  XButton::PrimaryOptions addOptions;
  // Phones: as wide as the title leaves it, its label on two lines if need be.
  if (!phone) {
    addOptions.height = 36;
    addOptions.width = 210;
  }
  XButton* add = XButton::primary(
      [] {
        if (Router* router = Navigator::instance().router()) {
          router->push("/add-structure?isForCreate=true");
        }
      },
      trText("Ajouter une Structure"), addOptions);
  add->setObjectName(QStringLiteral("addStructure"));
  // Adding the button to the layout also makes it a child of topBar_, which then owns it and lets
  // addButton find it by name.
  bar->addWidget(add);

  panel_ = new Panel(!phone, this);
  panel_->setObjectName(QStringLiteral("panel"));
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(phone ? 8 : 20, 16, phone ? 8 : 20, 16);
  v->setSpacing(10);
  QLabel* heading = textLabel(trText("Selectionner une structure"), 16, kDark, QFont::Bold, panel_);
  heading->setObjectName(QStringLiteral("heading"));
  v->addWidget(heading);

  // The list receives a plain pointer; the screen's controller_ member holds the shared ownership
  // that keeps it valid.
  structures_ = new StructureList(controller_.get(), StructureList::Deleted::hidden, panel_);
  v->addWidget(structures_, 1);
  // Pulling down from the top of the list refreshes it.
  new PullRefresh(panel_, [this] { refreshList(); });
  layOut();
}

QPushButton* MesStructuresScreen::backButton() const {
  // Looked up by object name, so renaming the widget in the constructor would make this return
  // null.
  return findChild<QPushButton*>(QStringLiteral("back"));
}

XButton* MesStructuresScreen::addButton() const {
  return findChild<XButton*>(QStringLiteral("addStructure"));
}

QListView* MesStructuresScreen::listView() const { return structures_->listView(); }

StructureCard* MesStructuresScreen::card() const { return structures_->card(); }

NoDataWidget* MesStructuresScreen::noData() const { return structures_->noData(); }

void MesStructuresScreen::refreshList() {
  // Runs detached, so this returns before the structures are loaded; getAllStructure refreshes
  // again at its end. onInit also resets the edited structure, not just the list.
  startDetached(controller_->onInit(), "onInit");
  controller_->refreshApp();
}

void MesStructuresScreen::layOut() {
  const int w = width();
  const int h = height();
  // The bar is at least 52 high and grows with its contents, such as a button label on two lines.
  const int barHeight = std::max(52, topBar_->sizeHint().height());
  topBar_->setGeometry(0, 0, w, barHeight);
  if (Platform::isPhone()) {
    panel_->setGeometry(0, barHeight, w, h - barHeight);
    return;
  }
  // On the desktop the panel takes the width divided by 2.2, at least 360, but leaves 50 in total
  // at the sides. A width of 1200 gives a panel of 545 at x 327; a width of 400 gives 350 at x 25,
  // because the side space wins over the minimum.
  const int panelWidth = std::min(w - 50, std::max(360, static_cast<int>(w / 2.2)));
  // The 50 taken from the height is the gap of 25 above the panel and an equal one below it.
  panel_->setGeometry((w - panelWidth) / 2, barHeight + 25, panelWidth, h - barHeight - 50);
}

void MesStructuresScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Nothing else moves the bar and the panel when the window changes size.
  layOut();
}

}  // namespace zelvora
