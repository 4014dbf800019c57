#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "presentation/core/router.h"

namespace zelvora {

// What lies on top of the screen, top first: the toast that shows, the open
// pop-overs and dialogs, then the pages of the router. The close step (back)
// closes the topmost of these; every close icon, "Annuler" or "Fermer" of a
// toast, pop-over, dialog or preview goes through it.
class Navigator {
 public:
  static Navigator& instance();

  void setRouter(Router* router);
  Router* router() const { return router_; }

  // A pop-over or dialog opened above the pages; `close` closes it. It leaves
  // the stack when it is destroyed or removed.
  void pushOverlay(QWidget* overlay, std::function<void()> close);
  void removeOverlay(QWidget* overlay);
  QWidget* topOverlay() const;
  std::size_t overlayCount() const;

  // The close step: when a toast shows or waits, closes the one that shows;
  // otherwise closes the top pop-over or dialog, or else the top page when
  // there is a page below it.
  void back();
  // The same without the toasts; false when there was nothing to close.
  bool backPage();

 private:
  Navigator() = default;

  struct Overlay {
    QPointer<QWidget> widget;
    std::function<void()> close;
  };

  void prune();

  QPointer<Router> router_;
  std::vector<Overlay> overlays_;
};

// Opens a page over the current one, where a router is set.
void openRoute(std::string_view route, QVariant arguments = {});

}  // namespace zelvora
