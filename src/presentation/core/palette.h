#pragma once

#include <QColor>

namespace zelvora {

// The screens' shared inks, by name in every screen file (`kDark`) or as
// `palette::kDark`. A file's own colours take other names.
inline namespace palette {

inline constexpr QColor kDark{0x13, 0x13, 0x13};
inline constexpr QColor kLight{0xFD, 0xFD, 0xFE};
inline constexpr QColor kBorder{0xE1, 0xE1, 0xE4};
inline constexpr QColor kGrey{0x86, 0x87, 0x93};
// The cards' "in stock" / author green and their delete red.
inline constexpr QColor kGreen{0x2C, 0x85, 0x1E};
inline constexpr QColor kDeleteRed{0xE5, 0x39, 0x35};

}  // namespace palette
}  // namespace zelvora
