#include "platform/sound/sound_player.h"

#include "core/service_locator.h"
#include "platform/sound/qt_sound_player.h"

namespace zelvora {

SoundPlayer& SoundPlayer::current() {
  if (auto registered = ServiceLocator::instance().find<SoundPlayer>()) return *registered;
  static QtSoundPlayer qt;
  return qt;
}

}  // namespace zelvora
