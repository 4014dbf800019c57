#pragma once

#include <QWidget>
#include <string>
#include <string_view>

namespace zelvora {

class PageRegistry;
struct PageContext;

// Which frame a page's screen class sits in.
enum class FrameKind { none, menu, simple };

FrameKind frameKindOf(std::string_view screenClass);

// Makes the router put the page shown for a screen not set inside its
// frame (once a menu controller is registered).
void installScreenFrames(PageRegistry& registry);

}  // namespace zelvora
