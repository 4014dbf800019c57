#include "presentation/main/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>

#include "core/platform.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/focus_ring.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/core/page_registry.h"
#include "presentation/core/toast_queue.h"
#include "presentation/main/page_rows_table.h"
#include "presentation/main/screen_frames.h"

namespace zelvora {

MainWindow::MainWindow(const std::string& startPage, QWidget* parent)
    : QMainWindow(parent), pages_(new QStackedWidget(this)) {
  setWindowTitle(QStringLiteral("Zelvora"));
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 800);
  if (Platform::isPhone()) {
    // The phone's layout, as wide as the phone's screen.
    resize(available);
    setCentralWidget(pages_);
  } else {
    setMinimumSize(minimumWindowSize);
    resize(openingSize(available));
    // The desktop's layout never narrower than the least size, even where the system makes
    // the window smaller than it asks for: the pages then scroll within it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pagesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    pages_->setMinimumSize(minimumWindowSize);
    scroll->setWidget(pages_);
    setCentralWidget(scroll);
  }
  FocusRing::install();
  installScreenFrames(PageRegistry::instance());
  registerInstalledPages(PageRegistry::instance());
  router_ = std::make_unique<Router>(pages_);
  ToastQueue::instance().setHost(this);
  AppLoadingOverlay::instance()->setHost(this);
  Navigator::instance().setRouter(router_.get());
  router_->offAll(startPage);
}

QSize MainWindow::openingSize(QSize available) { return openingWindowSize(available); }

MainWindow::~MainWindow() {
  // The overlay's view is one of the children destroyed next.
  const auto overlay = AppLoadingOverlay::instance();
  if (overlay->host() == this) overlay->setHost(nullptr);
  Navigator::instance().setRouter(nullptr);
}

}  // namespace zelvora
