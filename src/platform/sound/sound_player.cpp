#include "platform/sound/sound_player.h"

#include "core/service_locator.h"
#include "core/module_loader.h"
#include "platform/multimedia_module.h"

namespace zelvora {

SoundPlayer& SoundPlayer::current() {
  if (auto registered = ServiceLocator::instance().find<SoundPlayer>()) return *registered;
  try {
    return multimedia().soundPlayer();
  } catch (const ModuleUnavailable&) {
    // Logged by the loader; the application goes on without sounds.
    static struct SilentSoundPlayer final : SoundPlayer {
      void play(std::string_view) override {}
    } silent;
    return silent;
  }
}

}  // namespace zelvora
