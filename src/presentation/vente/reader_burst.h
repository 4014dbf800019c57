#pragma once

#include <QString>

#include <cstdint>

class QKeyEvent;

namespace zelvora {

// What a keyboard-like reader types: printable keys at most kGapMs apart,
// ended by Enter. Keys are timed by their events' own stamps, so a pause of
// the interface thread while they wait in the queue splits nothing.
class ReaderBurst {
 public:
  // The longest pause between two keys of one code typed by a reader.
  static constexpr std::int64_t kGapMs = 100;

  enum class Step {
    ignored,  // a modifier key, or one that types nothing
    started,  // a printable key after a pause: the first of a new burst
    joined,   // a printable key of the burst under way
    ended,    // a key that edits or moves: no burst goes on
  };

  // A key other than Enter.
  Step key(const QKeyEvent& event);
  // Enter: the burst's code when the Enter follows its last key closely
  // enough, else the empty text. The burst ends either way.
  QString enter(const QKeyEvent& event);

  static bool isEnter(const QKeyEvent& event);
  // A key's time in milliseconds: its event's stamp, or now for an event
  // made without one.
  static std::int64_t timeOf(const QKeyEvent& event);

 private:
  bool goesOn(std::int64_t at) const;

  QString typed_;
  std::int64_t last_ = 0;
};

}  // namespace zelvora
