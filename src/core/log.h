#pragma once

#include <string_view>

namespace zelvora {

// One plain line on the console (standard output), flushed at once.
void logLine(std::string_view line);

// One plain line on the error console (standard error).
void logError(std::string_view line);

}  // namespace zelvora
