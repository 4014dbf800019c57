#pragma once

#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

// The flat drop-down: no card, no margin, the chosen entry at size 13 at the
// right end. Otherwise as XDropDownSimple.
template <class T>
class XDropDownSimple1 : public XDropDownSimple<T> {
 public:
  using typename XDropDownSimple<T>::Changed;
  using typename XDropDownSimple<T>::Same;

  XDropDownSimple1(std::vector<DropDownItem<T>> items, std::optional<T> value, Changed onChanged,
                   Same same = {}, QWidget* parent = nullptr)
      : XDropDownSimple<T>(XDropDownBase::Look::flat, QMargins(0, 0, 0, 0), 13, std::move(items),
                           std::move(value), std::move(onChanged), std::move(same), parent) {}
};

}  // namespace zelvora
