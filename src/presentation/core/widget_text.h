#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "core/record/enumeration.h"
#include "core/translation_store.h"

namespace zelvora {

// Texts for widgets.

// The translation of a French key.
inline QString trText(std::string_view french) { return QString::fromStdString(tr(french)); }

// An enumeration value's label.
template <class E>
QString labelOf(E value) {
  const std::string_view label = enumLabel(value);
  return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// A text field's value, empty when it has none.
inline QString textOrEmpty(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(""));
}

}  // namespace zelvora
