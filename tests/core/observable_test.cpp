/*
 * Counts the notifications that an observable value or list sends, through lambdas that write to
 * local variables, and so fixes which operations notify and which stay silent. A binding runs once
 * as soon as it is made, then on later changes for as long as its context object lives.
 */
#include "core/observable.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <string>

namespace zelvora {
namespace {

TEST(Observable, EmitsOnlyOnChangeExceptRefresh) {
  Observable<int> count(0);
  int emitted = 0;
  QObject::connect(&count, &ObservableBase::changed, [&] { ++emitted; });
  count = 0;
  EXPECT_EQ(emitted, 0);
  count = 3;
  count.set(3);
  // Two assignments, one notification: 3 differs from 0, but setting 3 again changes nothing.
  EXPECT_EQ(emitted, 1);
  count.refresh();
  EXPECT_EQ(emitted, 2);
  count.update([](int& v) { v += 1; });
  EXPECT_EQ(count(), 4);
  EXPECT_EQ(emitted, 3);
}

TEST(Observable, BindingFollowsTheValueWhileItsContextLives) {
  Observable<std::string> title;
  std::string shown = "?";
  auto context = std::make_unique<QObject>();
  title.bind(context.get(), [&](const std::string& v) { shown = v; });
  EXPECT_EQ(shown, "");
  title = "Caisse";
  EXPECT_EQ(shown, "Caisse");
  context.reset();
  title = "Profil";
  EXPECT_EQ(shown, "Caisse");
}

TEST(ObservableList, EveryChangeEmits) {
  ObservableList<int> list;
  int emitted = 0;
  std::size_t seenSize = 99;
  QObject context;
  list.bind(&context, [&](const ObservableList<int>& l) {
    ++emitted;
    seenSize = l.size();
  });
  EXPECT_EQ(emitted, 1);
  EXPECT_EQ(seenSize, 0u);
  list.add(1);
  list.addAll(std::vector<int>{2, 3, 4});
  list.insert(0, 0);
  EXPECT_EQ(list.items(), (std::vector<int>{0, 1, 2, 3, 4}));
  list.removeAt(1);
  EXPECT_EQ(list.removeWhere([](int v) { return v > 2; }), 2u);
  // Nothing above 2 is left, and a removal that matches nothing does not notify.
  EXPECT_EQ(list.removeWhere([](int v) { return v > 2; }), 0u);
  EXPECT_EQ(list.items(), (std::vector<int>{0, 2}));
  list.assignAll({7});
  list.change([](std::vector<int>& items) { items.push_back(8); });
  EXPECT_EQ(seenSize, 2u);
  list.clear();
  // One call from bind plus eight changes: add, addAll, insert, removeAt, the first removeWhere,
  // assignAll, change and clear.
  EXPECT_EQ(emitted, 9);
  EXPECT_EQ(seenSize, 0u);
  EXPECT_THROW(list.removeAt(0), std::out_of_range);
}

}  // namespace
}  // namespace zelvora
