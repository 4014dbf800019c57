#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/structure.h"

class QScrollArea;

namespace zelvora {

class DrawerListTile;
class XButton;

// The navigation panel: a header with the current structure (following the
// store) and user, the
// entries of the pages the current role may open, and a footer with the
// logout button and the version. Expanded (300 wide) or collapsed (70 wide).
class SideMenu : public QWidget {
  Q_OBJECT

 public:
  struct Entry {
    std::string label;
    std::string path;
    std::string icon;  // asset path
    std::string group;
  };
  // Every entry the page rows give, in menu order.
  static const std::vector<Entry>& entries();

  SideMenu(QString version, std::function<void()> onToggle, std::function<void()> beforeNavigate,
           std::function<void(const QVariant&)> afterNavigate, bool minMenu,
           QWidget* parent = nullptr, std::string route = {});

  bool isMin() const { return minMenu_; }
  std::vector<DrawerListTile*> tiles() const;
  // nullptr when collapsed.
  XButton* logoutButton() const { return logout_; }

  // Opens the logout confirmation, as "Deconnexion" does.
  void openLogoutConfirmation();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kHeaderHeight = 240;
  static constexpr int kLeastPadding = 3;

  QWidget* buildHeader(const Structure& structure);
  // The header built again for the structure as now stored.
  void showHeader(const Structure& structure);
  // The header as high as the room lets it be (its lines whole), and the open
  // page's entry scrolled into view.
  void fitHeight();
  void navigate(const std::string& path);
  std::string currentRoute() const;

  std::string currentRoute_;  // the framed page's; "" reads the router's
  QString version_;
  std::function<void()> onToggle_;
  std::function<void()> beforeNavigate_;
  std::function<void(const QVariant&)> afterNavigate_;
  bool minMenu_;
  XButton* logout_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* header_ = nullptr;
  QPointer<DrawerListTile> selected_;
};

}  // namespace zelvora
