#pragma once

#include <optional>
#include <string>

#include "platform/currency/currencies.h"

class QWidget;

namespace zelvora {

// Asks the user for a currency.
class CurrencyPicker {
 public:
  virtual ~CurrencyPicker() = default;

  // The chosen currency, none when the picker is closed; `favourite` (a code)
  // stands first.
  virtual std::optional<Currency> pick(QWidget* over, const std::string& favourite) = 0;

  // The picker registered in the service locator, else the sheet one.
  static CurrencyPicker& current();
};

}  // namespace zelvora
