#include "core/log.h"

#include <cstdio>

namespace zelvora {
namespace {

void writeLine(std::FILE* out, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace

void logLine(std::string_view line) { writeLine(stdout, line); }

void logError(std::string_view line) { writeLine(stderr, line); }

}  // namespace zelvora
