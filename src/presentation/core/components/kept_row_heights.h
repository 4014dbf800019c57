#pragma once

#include <QModelIndex>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "core/list/record_list_model.h"

namespace zelvora {

// The heights of a long list's rows built on demand: a row whose record is not built yet is
// laid out with the height kept since it was last measured at that width, else an estimate;
// a row drawn at another height than it was laid out with is laid out again.
class KeptRowHeights {
 public:
  // Lists up to this long lay every row out with its own record.
  static constexpr int kExactUpTo = 200;

  static bool exact(const QModelIndex& index) {
    return index.model() && index.model()->rowCount() <= kExactUpTo;
  }
  static bool longList(const QModelIndex& index) {
    return index.model() && index.model()->rowCount() > kExactUpTo;
  }
  static std::int64_t idOf(const QModelIndex& index) {
    return index.data(RecordListModel::IdRole).toLongLong();
  }

  // The height kept for `id` at `width`, else `estimate`.
  int at(std::int64_t id, int width, int estimate) const {
    const auto known = heights_.find(id);
    return known != heights_.end() && known->second.first == width ? known->second.second
                                                                   : estimate;
  }
  // Keeps `height` for `id` at `width`; gives it back.
  int keep(std::int64_t id, int width, int height) {
    heights_[id] = {width, height};
    return height;
  }

 private:
  std::unordered_map<std::int64_t, std::pair<int, int>> heights_;  // id: width, height
};

}  // namespace zelvora
