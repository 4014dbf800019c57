#pragma once

#include <string>

namespace zelvora {

// Shortest text that reads back as the same double, always with a fraction or
// an exponent: 10.0, 0.25, 1e+21, 1e-7, NaN, Infinity, -Infinity.
std::string doubleToText(double value);

}  // namespace zelvora
