#include "core/json_text.h"

namespace zelvora {
namespace {

// Whether the lists and objects of a text nest no deeper than maxDepth; brackets inside texts
// do not count. The text need not be JSON.
bool nestsWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inText = false;
  bool escaped = false;
  for (const char c : text) {
    if (inText) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inText = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inText = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

Json parseJson(std::string_view text) {
  if (!nestsWithin(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

}  // namespace zelvora
