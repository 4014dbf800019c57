#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelvora {

// One plain line on the console (standard output), flushed at once. Control
// characters in it are written escaped (see consoleSafe), so a value that came
// from outside can neither start a line of its own nor drive the terminal.
void logLine(std::string_view line);

// The same line given in parts: `parts(write)` calls write(part) for each, in
// order. Each part is escaped and written as it comes, so a line that lists
// many long records is never held whole.
void logLineInParts(const std::function<void(const std::function<void(std::string_view)>&)>& parts);

// One plain line on the error console (standard error), escaped the same way.
void logError(std::string_view line);

// The text with every control character (C0, DEL and the C1 range), every
// direction mark or override and the line and paragraph separators written as
// "\n", "\r", "\t", "\xNN" or "\uNNNN", and every byte that is not part of
// UTF-8 as "\xNN"; a backslash stays as it is.
std::string consoleSafe(std::string_view text);

}  // namespace zelvora
