#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QModelIndex>
#include <QString>
#include <QTest>

#include "presentation/core/components/card_actions.h"

namespace zelvora::test {

// Clicks the action named `action` of the card of `index` where the card
// paints it, as the user does: the click goes through the view and the card's
// one hit-test. Fails when the card offers no such action.
inline testing::AssertionResult clickCardAction(QAbstractItemView* view, const QModelIndex& index,
                                                const QString& action) {
  auto* card = qobject_cast<ActionCardDelegate*>(view->itemDelegateForIndex(index));
  if (card == nullptr) return testing::AssertionFailure() << "the row has no action card";
  const QRect at = card->actionRect(view, index, action);
  if (at.isEmpty()) {
    return testing::AssertionFailure()
           << "row " << index.row() << " offers no \"" << action.toStdString() << "\" (it offers: "
           << card->actionNames(view, index).join(QStringLiteral(", ")).toStdString() << ")";
  }
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
  return testing::AssertionSuccess();
}

// The area of `action` on the card of `index`, in the view's viewport.
inline QRect cardActionRect(QAbstractItemView* view, const QModelIndex& index,
                            const QString& action) {
  auto* card = qobject_cast<ActionCardDelegate*>(view->itemDelegateForIndex(index));
  return card ? card->actionRect(view, index, action) : QRect();
}

}  // namespace zelvora::test
