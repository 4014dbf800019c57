/*
 * Works out the platform kind on each call: an override held in one function-local static wins,
 * and without one the environment's value applies. That value is parsed on first use and kept, so
 * later changes to the variable are not seen. Unknown text is logged and counts as desktop.
 */
#include "core/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "core/log.h"

namespace zelvora {
namespace {

std::optional<PlatformKind>& overridden() {
  static std::optional<PlatformKind> kind;
  return kind;
}

PlatformKind fromEnvironment() {
  static const PlatformKind kind = [] {
    const char* text = std::getenv("ZELVORA_PLATFORM");
    if (text == nullptr || *text == '\0') return PlatformKind::desktop;
    if (auto parsed = Platform::parse(text)) return *parsed;
    logError(std::string("ZELVORA_PLATFORM ") + text + " is neither desktop nor phone: desktop");
    return PlatformKind::desktop;
  }();
  return kind;
}

}  // namespace

PlatformKind Platform::kind() {
  if (overridden()) return *overridden();
  return fromEnvironment();
}

void Platform::setKind(std::optional<PlatformKind> kind) { overridden() = kind; }

std::optional<PlatformKind> Platform::parse(std::string_view text) {
  std::string lower(text);
  // std::tolower needs a value in unsigned char's range, so a negative char is converted first;
  // "Phone" becomes "phone".
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "desktop") return PlatformKind::desktop;
  if (lower == "phone") return PlatformKind::phone;
  return std::nullopt;
}

}  // namespace zelvora
