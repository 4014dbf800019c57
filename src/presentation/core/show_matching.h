#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/observable.h"

namespace zelvora {

// Whether the text `field` holds contains `needle` (lower case), case aside.
inline bool textHolds(const std::optional<std::string>& field, const QString& needle) {
  return field && QString::fromStdString(*field).toLower().contains(needle);
}

// A list page's search: `shown` gets the records of `all` that
// `matches(record, needle)` accepts, `needle` being `text` in lower case;
// all of them for an empty text.
template <class R, class Matches>
void showMatching(ObservableList<R>& shown, const ObservableList<R>& all, const QString& text,
                  Matches matches) {
  if (text.isEmpty()) {
    shown.assignAll(all.items());
    return;
  }
  const QString needle = text.toLower();
  std::vector<R> found;
  for (const R& record : all) {
    if (matches(record, needle)) found.push_back(record);
  }
  shown.assignAll(std::move(found));
}

}  // namespace zelvora
