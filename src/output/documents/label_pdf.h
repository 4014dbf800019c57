#pragma once

#include <string>

namespace zelvora::output {

inline constexpr double kLabelWidth = 226.77165354330708;   // 80 mm
inline constexpr double kLabelHeight = 121.88976377952756;  // 43 mm

// The 80 x 43 mm label of a product code: one page, a Code 128 symbol of the
// code and the code written under it. Long codes get narrower modules (and
// the symbol, at most the page's width, keeps quiet zones of ten modules);
// the written code gets a smaller size rather than a second line. Throws
// std::invalid_argument when the code cannot be encoded (a character outside
// printable ASCII: a tab, "é", "€"), or cannot be written whole on one line.
std::string labelPdf(const std::string& code, const std::string& author);

}  // namespace zelvora::output
