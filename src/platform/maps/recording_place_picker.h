#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/maps/place_picker.h"

namespace zelvora {

// Shows nothing: answers each pick with the next queued answer (none when the
// queue is empty) and keeps the centres it was opened on (tests).
class RecordingPlacePicker final : public PlacePicker {
 public:
  std::optional<PickedPlace> pick(QWidget*, double latitude, double longitude) override {
    centres.emplace_back(latitude, longitude);
    if (answers.empty()) return std::nullopt;
    std::optional<PickedPlace> next = answers.front();
    answers.pop_front();
    return next;
  }

  std::deque<std::optional<PickedPlace>> answers;
  std::vector<std::pair<double, double>> centres;
};

}  // namespace zelvora
