#pragma once

#include <nlohmann/json.hpp>

namespace zelvora {

// JSON value that keeps key order; integers and decimals stay distinct kinds.
using Json = nlohmann::ordered_json;

}  // namespace zelvora
