#pragma once

#include <optional>
#include <string_view>

namespace zelvora {

// Which kind of device the application runs as. Phone-only features
// (notifications, camera scanning, the phone end of the barcode link) and the
// phone layouts follow this value, so they can be built and tested anywhere.
enum class PlatformKind { desktop, phone };

class Platform {
 public:
  // The kind in force: the one set last, else the environment variable
  // ZELVORA_PLATFORM ("desktop" or "phone", read once), else desktop.
  static PlatformKind kind();
  static bool isPhone() { return kind() == PlatformKind::phone; }
  static bool isDesktop() { return kind() == PlatformKind::desktop; }

  // Overrides the kind; nullopt goes back to the environment's value.
  static void setKind(std::optional<PlatformKind> kind);

  // "desktop" or "phone", case-insensitive; nullopt for anything else.
  static std::optional<PlatformKind> parse(std::string_view text);
};

// Sets the platform kind for a scope (tests).
class ScopedPlatformKind {
 public:
  explicit ScopedPlatformKind(PlatformKind kind) { Platform::setKind(kind); }
  ~ScopedPlatformKind() { Platform::setKind(std::nullopt); }
  ScopedPlatformKind(const ScopedPlatformKind&) = delete;
  ScopedPlatformKind& operator=(const ScopedPlatformKind&) = delete;
};

}  // namespace zelvora
