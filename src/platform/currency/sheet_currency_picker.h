#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "platform/currency/currency_picker.h"

class QLineEdit;
class QListWidget;

namespace zelvora {

// The currency sheet: a search field ("Rechercher...") over the currencies
// with their flags, the favourite first; a click chooses and closes.
class CurrencySheet : public QDialog {
  Q_OBJECT

 public:
  CurrencySheet(const std::string& favourite, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }
  const std::optional<Currency>& chosen() const { return chosen_; }

  // The flag of a two-letter country code; empty for a shorter code.
  static QString flagOf(const std::string& country);

 private:
  void fill(const QString& text);

  std::vector<Currency> ordered_;
  QLineEdit* search_ = nullptr;
  QListWidget* list_ = nullptr;
  std::optional<Currency> chosen_;
};

// The sheet over the bottom of the window, 1/1.7 of its height.
class SheetCurrencyPicker final : public CurrencyPicker {
 public:
  std::optional<Currency> pick(QWidget* over, const std::string& favourite) override;
};

}  // namespace zelvora
