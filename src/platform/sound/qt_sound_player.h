#pragma once

#include "platform/sound/sound_player.h"

namespace zelvora {

// Plays a WAV asset with a new QSoundEffect each time; the effect deletes
// itself when it stops. A sound that cannot play is silently skipped.
class QtSoundPlayer final : public SoundPlayer {
 public:
  void play(std::string_view url) override;
};

}  // namespace zelvora
