#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "core/observable.h"

namespace zelvora {

// The keypad that asks for a quantity: number keys from "+1" to "+1000" add
// to it (no upper limit), "Clean" sets it back to 0, "Annuler" and "Terminer"
// hand over to the actions given.
class QuantityKeypad : public QWidget {
  Q_OBJECT

 public:
  // The keys in their rows, top to bottom.
  static constexpr int kKeys[3][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {20, 50, 100, 500, 1000}};

  QuantityKeypad(std::function<void()> onCancel, std::function<void(int)> onDone,
                 QWidget* parent = nullptr);

  int quantity() const { return quantity_.value(); }
  Observable<int>& quantityValue() { return quantity_; }

  // The key with this label ("+5", "Clean", "Annuler", "Terminer").
  QPushButton* key(const QString& label) const;
  QLabel* quantityLabel() const { return quantityLabel_; }

 private:
  QPushButton* makeKey(const QString& label, const QString& style);

  Observable<int> quantity_{0};
  std::function<void()> onCancel_;
  std::function<void(int)> onDone_;
  QLabel* quantityLabel_ = nullptr;
};

}  // namespace zelvora
