#pragma once

#include <string>
#include <string_view>

namespace zelvora {

// Plays the application's short sounds (a beep that confirms or refuses).
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Plays the sound asset at `url` ("qrc:/assets/audio/..."), once, from a
  // new player; returns at once.
  virtual void play(std::string_view url) = 0;

  // The player registered in the service locator, else the Qt one.
  static SoundPlayer& current();
};

}  // namespace zelvora
