#pragma once

#include <QColor>

namespace zelvora::palette {

// The screens' shared inks.
inline constexpr QColor kDark{0x13, 0x13, 0x13};
inline constexpr QColor kLight{0xFD, 0xFD, 0xFE};
inline constexpr QColor kBorder{0xE1, 0xE1, 0xE4};
inline constexpr QColor kGrey{0x86, 0x87, 0x93};

}  // namespace zelvora::palette
