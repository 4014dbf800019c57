#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>
#include <string>

#include "presentation/main/side_menu.h"

class QLabel;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace zelvora {

class MenuController;
class PageController;
class XAutoCompleteBase;

// What MenuScreen and MenuScreenSimple share: the side menu, the top bar with
// the page title and the shared actions, the role gate around the page's
// body, refresh and the back press. The layout follows the platform kind
// (phone or desktop) only.
class ScreenFrame : public QWidget {
  Q_OBJECT

 public:
  // The badge of `count` unseen notifications: "" below 1, the count up to 9,
  // "+9" from 10 on.
  static QString badgeText(int count);

  bool isSimple() const { return simple_; }
  bool isPhoneLayout() const { return phone_; }
  const std::string& route() const { return route_; }
  QWidget* body() const { return body_; }
  // The body, or the broken-link page when the role may not open the route.
  QWidget* gatedContent() const;
  bool gateOpen() const { return gateOpen_; }
  QLabel* titleLabel() const { return bar_.title; }
  QLabel* badge() const { return bar_.badge; }
  QLabel* progressLabel() const { return bar_.progress; }
  // The badge's button (null where the layout has none).
  QWidget* bellButton() const;
  // Found by its object name: only tests reach for it.
  QWidget* syncButton() const;
  // The side menu of the column (desktop) or the drawer (phone MenuScreen).
  SideMenu* sideMenu() const { return sideMenu_; }
  // Below this width a desktop frame folds its side menu to its icons; the
  // whole menu then opens over the page.
  static constexpr int kFoldMenuBelow = 960;
  bool isNarrow() const;
  XAutoCompleteBase* featureSearch() const { return bar_.search; }
  bool isDrawerOpen() const;

  void openDrawer();
  void closeDrawer();
  // The pull on the body: the menu controller's onReady on desktop, the
  // page's own on phones.
  void pullToRefresh();
  // The back action: true when it went through (a page closed, or the
  // application may leave from the start page). Ignored (false) while the
  // loading overlay blocks input.
  QCoro::Task<bool> backPress();

 protected:
  ScreenFrame(QWidget* body, PageController* pageController, std::string route, bool simple,
              QWidget* parent);

  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildDesktop(QVBoxLayout* main);
  void buildPhone(QVBoxLayout* main);
  QWidget* buildActions(bool withProgress);
  QWidget* buildGatedBody();
  QWidget* buildSearch();
  void rebuildSideMenu();
  // Narrow windows: hides what gives way in the top bar.
  void fitTopBar();
  void updateBadge();
  void updateProgress();
  void closePage();

  std::shared_ptr<MenuController> menu_;
  QPointer<PageController> pageController_;
  std::string route_;
  bool simple_;
  bool phone_;
  bool gateOpen_ = true;
  QWidget* body_ = nullptr;
  QStackedWidget* gate_ = nullptr;
  // The top bar's parts (null where the layout has none).
  struct TopBar {
    QLabel* title = nullptr;
    QLabel* badge = nullptr;
    QLabel* progress = nullptr;
    XAutoCompleteBase* search = nullptr;
  } bar_;
  QHBoxLayout* menuColumn_ = nullptr;
  QPointer<SideMenu> sideMenu_;
  QPointer<QWidget> drawer_;
  bool builtNarrow_ = false;
};

}  // namespace zelvora
