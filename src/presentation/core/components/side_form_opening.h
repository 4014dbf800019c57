#pragma once

#include <QWidget>

#include <optional>

namespace zelvora {

// What a list page's side form was opened with (the holder's record, and
// whatever else chooses the form). A form edits its own copy, so building
// it again from the same record would drop what is typed: the page rebuilds
// it only when what it opens with changes.
template <class Key>
class SideFormOpening {
 public:
  // True when a form opened with `key` is to be built: there is none, or the
  // one shown was opened with something else. Records `key` either way.
  bool needsBuild(const Key& key, const QWidget* shown) {
    const bool same = shown != nullptr && opened_ && *opened_ == key;
    opened_ = key;
    return !same;
  }

 private:
  std::optional<Key> opened_;
};

}  // namespace zelvora
