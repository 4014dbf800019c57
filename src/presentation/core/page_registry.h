#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_locator.h"
#include "presentation/core/page_context.h"

namespace zelvora {

// Builds a page's screen; the router owns the widget it returns.
using ScreenFactory = std::function<QWidget*(const PageContext&)>;
// A binding's dependencies: registers the page's controller, lazily and as a
// page entry, with new services.
using BindingFactory = std::function<void(ServiceLocator&)>;
// Puts the `body` shown for a screen not set inside the frame of
// `screenClass`; nullptr leaves it unframed.
using FrameFactory =
    std::function<QWidget*(const PageContext&, std::string_view screenClass, QWidget* body)>;

// The bindings and screens of the named pages, by the class names the page
// table gives. A page whose screen is not set opens the not-found page; a
// binding that is not set registers nothing.
class PageRegistry {
 public:
  // The process-wide registry.
  static PageRegistry& instance();

  void setBinding(std::string name, BindingFactory binding);
  void setScreen(std::string name, ScreenFactory screen);

  // The frame around the pages of screens not set.
  void setFrame(FrameFactory frame) { frame_ = std::move(frame); }
  const FrameFactory* frame() const { return frame_ ? &frame_ : nullptr; }

  const BindingFactory* binding(std::string_view name) const;
  const ScreenFactory* screen(std::string_view name) const;

  // The names set here that no page of the table uses (misspelt names).
  std::vector<std::string> unknownNames() const;

  // A binding that registers controller C lazily, built by `make` at the
  // first lookup of C.
  template <class C>
  static BindingFactory lazyController(std::function<std::shared_ptr<C>()> make) {
    return [make = std::move(make)](ServiceLocator& locator) {
      locator.lazyPut<C>(make, Lifetime::page);
    };
  }

 private:
  std::map<std::string, BindingFactory, std::less<>> bindings_;
  std::map<std::string, ScreenFactory, std::less<>> screens_;
  FrameFactory frame_;
};

}  // namespace zelvora
