#pragma once

#include "presentation/main/screen_frame.h"

namespace zelvora {

// The frame of the main list pages: side menu, feature search (desktop),
// drawer (phones).
class MenuScreen : public ScreenFrame {

 public:
  // `route` is the page's own route; "" takes the router's current one.
  MenuScreen(QWidget* body, PageController* pageController, std::string route = {},
             QWidget* parent = nullptr)
      : ScreenFrame(body, pageController, std::move(route), false, parent) {}
};

}  // namespace zelvora
