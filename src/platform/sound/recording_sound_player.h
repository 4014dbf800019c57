#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/sound_player.h"

namespace zelvora {

// Plays nothing: keeps the sounds asked for (tests, and runs without audio).
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  void play(std::string_view url) override { played.emplace_back(url); }

  std::vector<std::string> played;
};

}  // namespace zelvora
