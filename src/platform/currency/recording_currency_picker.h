#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/currency/currency_picker.h"

namespace zelvora {

// Shows nothing: answers each pick with the next queued answer (none when the
// queue is empty) and keeps the favourites it was given (tests).
class RecordingCurrencyPicker final : public CurrencyPicker {
 public:
  std::optional<Currency> pick(QWidget*, const std::string& favourite) override {
    favourites.push_back(favourite);
    if (answers.empty()) return std::nullopt;
    std::optional<Currency> next = answers.front();
    answers.pop_front();
    return next;
  }

  std::deque<std::optional<Currency>> answers;
  std::vector<std::string> favourites;
};

}  // namespace zelvora
