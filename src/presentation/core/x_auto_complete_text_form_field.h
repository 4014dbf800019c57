#pragma once

#include <functional>
#include <vector>

#include "presentation/core/x_auto_complete_base.h"

namespace zelvora {

struct XAutoCompleteOptions {
  TextEditingController* controller = nullptr;
  QString initialText;  // used only without a controller
  QString label;
  QString hint;
  QIcon suffixIcon;
  qreal cornerRadius = 10;
  bool cardCorners = true;  // the card takes the corner radius
};

// The type-ahead field over suggestions of type T. The suggestions are read
// afresh from `suggestions` after every edit (after the change action, which
// is where a caller filters them); picking one runs the selection action.
template <class T>
class XAutoCompleteTextFormField : public XAutoCompleteBase {
 public:
  using Options = XAutoCompleteOptions;

  XAutoCompleteTextFormField(std::function<std::vector<T>()> suggestions,
                             std::function<QWidget*(const T&)> itemBuilder,
                             std::function<void(const T&)> onSelected,
                             std::function<void(const QString&)> onChanged, Options o = {},
                             QWidget* parent = nullptr)
      : XAutoCompleteBase(Setup{o.controller, o.initialText, o.label, o.hint, o.suffixIcon,
                                o.cornerRadius, o.cardCorners},
                          parent),
        suggestions_(std::move(suggestions)),
        itemBuilder_(std::move(itemBuilder)),
        onSelected_(std::move(onSelected)),
        onChanged_(std::move(onChanged)) {}

 protected:
  std::vector<QWidget*> buildSuggestions() override {
    shown_ = suggestions_ ? suggestions_() : std::vector<T>{};
    std::vector<QWidget*> controls;
    controls.reserve(shown_.size());
    for (const T& s : shown_) controls.push_back(itemBuilder_ ? itemBuilder_(s) : nullptr);
    return controls;
  }
  void picked(int index) override {
    if (index < static_cast<int>(shown_.size()) && onSelected_) {
      const T chosen = shown_[static_cast<std::size_t>(index)];
      onSelected_(chosen);
    }
  }
  void edited(const QString& text) override {
    if (onChanged_) onChanged_(text);
  }

 private:
  std::function<std::vector<T>()> suggestions_;
  std::function<QWidget*(const T&)> itemBuilder_;
  std::function<void(const T&)> onSelected_;
  std::function<void(const QString&)> onChanged_;
  std::vector<T> shown_;
};

}  // namespace zelvora
