#pragma once

#include "presentation/main/screen_frame.h"

namespace zelvora {

// The frame of the forms and the other pages: a close button (desktop) or a
// back arrow (phones) before the title, no feature search, no drawer.
class MenuScreenSimple : public ScreenFrame {

 public:
  MenuScreenSimple(QWidget* body, PageController* pageController, std::string route = {},
                   QWidget* parent = nullptr)
      : ScreenFrame(body, pageController, std::move(route), true, parent) {}
};

}  // namespace zelvora
