#include "presentation/core/color_for.h"

#include "core/name_color.h"

namespace zelvora {

Color colorFor(std::string_view text) { return Color{nameColorArgb(text)}; }

}  // namespace zelvora
