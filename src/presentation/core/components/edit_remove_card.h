#pragma once

#include <QLatin1String>
#include <QRect>
#include <QString>
#include <functional>

#include "presentation/core/components/card_actions.h"

namespace zelvora {

// A card whose buttons hand its record to the page: "edit" to `onEdit`, any
// other action ("remove") to `remove`, which calls `onDelete` unless the card
// asks first. The areas are in the row's rectangle.
template <class Record>
class EditRemoveCard : public ActionCardDelegate {
 public:
  using Callback = std::function<void(const Record&)>;

  // The sizes of its two buttons.
  static constexpr int kEditWidth = 88;
  static constexpr int kDeleteWidth = 96;
  static constexpr int kButtonHeight = 28;

 protected:
  EditRemoveCard(Callback onDelete, Callback onEdit, QObject* parent)
      : ActionCardDelegate(parent), onDelete_(std::move(onDelete)), onEdit_(std::move(onEdit)) {}

  QRect areaFrame(const QRect& row) const override { return row; }

  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView*,
                 const QRect& at) override {
    const Record* shown = this->template recordOf<Record>(index);
    if (shown == nullptr) return false;
    // A copy: the callback may reload the list the record lives in.
    const Record record = *shown;
    if (action == QLatin1String("edit")) {
      if (onEdit_) onEdit_(record);
    } else {
      remove(record, at);
    }
    return true;
  }

  // `at`: the button's area in the view's viewport.
  virtual void remove(const Record& record, const QRect& at) {
    Q_UNUSED(at);
    if (onDelete_) onDelete_(record);
  }

  Callback onDelete_;
  Callback onEdit_;
};

}  // namespace zelvora
