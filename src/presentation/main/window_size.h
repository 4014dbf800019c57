#pragma once

#include <QSize>

namespace zelvora {

// The root window's least size, and the size it opens at: 1280 x 800 within the screen's free
// area, never below the least. Header-only: the start-up benchmark's bare window opens at the
// same size, so that both paint the same pixels.
inline constexpr QSize kMinimumWindowSize{851, 650};

inline QSize openingWindowSize(QSize available) {
  return QSize(1280, 800).boundedTo(available).expandedTo(kMinimumWindowSize);
}

}  // namespace zelvora
