#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/core/x_drop_down_base.h"

namespace zelvora {

template <class T>
struct XDropDownSimpleOptions {
  QMargins contentPadding{8, 0, 8, 0};
  qreal fontSize = 14;
  // Whether two values are the same entry; == when not given.
  std::function<bool(const T&, const T&)> same;
};

// A drop-down field on a raised card filled with primaryMain. Choosing an
// entry runs the change action with its value, unless the entry has none.
template <class T>
class XDropDownSimple : public XDropDownBase {
 public:
  using Changed = std::function<void(const T&)>;
  // Whether two values are the same entry; == when not given.
  using Same = std::function<bool(const T&, const T&)>;

  using Options = XDropDownSimpleOptions<T>;

  XDropDownSimple(std::vector<DropDownItem<T>> items, std::optional<T> value, Changed onChanged,
                  Options options = {}, QWidget* parent = nullptr)
      : XDropDownSimple(Look::card, options.contentPadding, options.fontSize, std::move(items),
                        std::move(value), std::move(onChanged), std::move(options.same), parent) {}

  // The chosen entry's value; nullopt with none chosen or an entry without.
  std::optional<T> value() const {
    const int i = currentIndex();
    return i < 0 ? std::nullopt : values_[static_cast<std::size_t>(i)];
  }
  // The index of the first entry with `v`; -1 when none has it.
  int indexOf(const T& v) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (values_[i] && same(*values_[i], v)) return static_cast<int>(i);
    }
    return -1;
  }

 protected:
  XDropDownSimple(Look look, QMargins margin, qreal fontSize, std::vector<DropDownItem<T>> items,
                  std::optional<T> value, Changed onChanged, Same sameEntry, QWidget* parent)
      : XDropDownBase(look, margin, fontSize, parent),
        onChanged_(std::move(onChanged)),
        same_(std::move(sameEntry)) {
    std::vector<Builder> builders;
    for (auto& item : items) {
      values_.push_back(std::move(item.value));
      builders.push_back(std::move(item.build));
    }
    setEntries(std::move(builders), value ? indexOf(*value) : -1);
  }

  void entryChosen(int index) override {
    const auto& chosen = values_[static_cast<std::size_t>(index)];
    if (chosen && onChanged_) onChanged_(*chosen);
  }

 private:
  bool same(const T& a, const T& b) const {
    if (same_) return same_(a, b);
    if constexpr (std::equality_comparable<T>) {
      return a == b;
    } else {
      return false;
    }
  }

  std::vector<std::optional<T>> values_;
  Changed onChanged_;
  Same same_;
};

}  // namespace zelvora
