/*
 * Checks the calendar's geometry without any widget on screen. A test fills the fixture's source,
 * lay() reads it into the model and builds a layout for one view, date and size, and the test then
 * measures the items, labels, targets and avatars it gets back. An item points back to its
 * appointment by its index in source.list, so the order in which a test adds tasks matters. Zone
 * and clock are fixed, which keeps the expected positions constant. The last test stands apart and
 * samples the pictures drawn for resources.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "presentation/gestion_taches/calendar/calendar_layout.h"
#include "presentation/gestion_taches/calendar/resource_images.h"
#include "presentation/gestion_taches/calendar_test_source.h"
#include "support/tz.h"

namespace zelvora::calendar {
namespace {

using V = CalendarViewKind;

class CalendarLayoutTest : public testing::Test {
 protected:
  // Reads the source anew on each call, so a test fills source before calling. The model is a
  // member because the input takes its address: it outlives the call.
  Layout lay(V view, QDate display, QSize size = QSize(851, 610)) {
    model = Model::read(&source);
    LayoutInput in;
    in.view = view;
    in.display = display;
    in.today = QDate(2026, 12, 15);
    in.agendaDay = display;
    in.size = size;
    in.font = QApplication::font();
    in.model = &model;
    return buildLayout(in);
  }
  // The pointers lead into l.items, so they hold only while that layout lives unchanged. One
  // appointment can own several items, and one that is not drawn gives an empty vector.
  static std::vector<const Item*> itemsOf(const Layout& l, int entry) {
    std::vector<const Item*> found;
    for (const Item& i : l.items) {
      if (i.entry == entry) found.push_back(&i);
    }
    return found;
  }

  // Declared before the clock, so the zone is constructed before DateTime::local() turns 10:30
  // into an instant.
  test::ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{DateTime::local(2026, 12, 15, 10, 30)};
  test::CalendarTestSource source;
  Model model;
};

TEST_F(CalendarLayoutTest, ACrowdedMonthDayCountsWhatItHides) {
  // Nine tasks on Wednesday, one over the whole week.
  source.list.push_back({"Semaine", DateTime::local(2026, 12, 13, 8), DateTime::local(2026, 12, 19, 18)});
  // T0 runs from 8 to 9 and T8 from 16 to 17. They become entries 1 to 9, since the week's task
  // took 0.
  for (int i = 0; i < 9; ++i) {
    source.list.push_back({QString("T%1").arg(i), DateTime::local(2026, 12, 16, 8 + i),
                           DateTime::local(2026, 12, 16, 9 + i)});
  }
  // The heights differ so that the number of bars fitting in a cell differs too; the sum below
  // must hold for each.
  for (QSize size : {QSize(851, 610), QSize(420, 760), QSize(851, 1400)}) {
    SCOPED_TRACE(size.height());
    const Layout l = lay(V::Month, QDate(2026, 12, 15), size);
    int shown = 0;
    for (int e = 1; e <= 9; ++e) {
      // A bool added as 0 or 1: items outside the month's grid do not count.
      for (const Item* i : itemsOf(l, e)) shown += i->region == Region::Body;
    }
    int hidden = 0;
    for (const Label& label : l.labels) {
      // mid(1) drops the character before the number. A text without a number there would add 0
      // and make the sum fail.
      if (label.style == TextStyle::More) hidden += label.text.mid(1).toInt();
    }
    const auto week = itemsOf(l, 0);
    // When the bar is not drawn, its seven days each count it once. With 2 tasks drawn and 14
    // counted, 2 + (14 - 7) gives the nine.
    const bool weekShown =
        std::any_of(week.begin(), week.end(), [](const Item* i) { return i->region == Region::Body; });
    // Each day's tasks are either drawn or counted; the week's bar is drawn whole
    // (one bar over seven days) or counted on each of its days.
    EXPECT_EQ(shown + (hidden - (weekShown ? 0 : 7)), 9);
    if (weekShown) {
      // One bar over seven columns is wider than six of them even after its margins; a bar cut up
      // by day would not be.
      EXPECT_GT(week.front()->rect.width(), 6 * l.region(Region::Body).width() / 7);
    }
    // Nothing is drawn below its day's cell.
    for (const Item& i : l.items) {
      if (i.region != Region::Body) continue;
      // The tasks all lie in the week of 13 December, the first of the grid's five rows, so its
      // bottom is a fifth of the height. The 0.01 absorbs rounding.
      EXPECT_LE(i.rect.bottom(), l.region(Region::Body).height() / 5 + 0.01);
    }
  }
  // A tall month shows them all.
  const Layout tall = lay(V::Month, QDate(2026, 12, 15), QSize(851, 1400));
  EXPECT_TRUE(std::none_of(tall.labels.begin(), tall.labels.end(),
                           [](const Label& l) { return l.style == TextStyle::More; }));
}

TEST_F(CalendarLayoutTest, DayColumnsPlaceTimedLongAndOverlappingAppointments) {
  // Entries 0 to 4, in this order. E passes resource 0 only to reach the all-day flag after it.
  source.list = {
      {"A", DateTime::local(2026, 12, 15, 9), DateTime::local(2026, 12, 15, 11)},
      {"B", DateTime::local(2026, 12, 15, 10), DateTime::local(2026, 12, 15, 12)},
      {"C", DateTime::local(2026, 12, 15, 14), std::nullopt},  // no duration
      {"D", DateTime::local(2026, 12, 14, 8), DateTime::local(2026, 12, 16, 8)},  // two days
      {"E", DateTime::local(2026, 12, 15, 0), DateTime::local(2026, 12, 16, 0), 0, true},
  };
  const Layout l = lay(V::Day, QDate(2026, 12, 15));
  const auto a = itemsOf(l, 0);
  const auto b = itemsOf(l, 1);
  const auto c = itemsOf(l, 2);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(c.size(), 1u);
  const qreal column = l.region(Region::Body).width();
  // bodyContent spans the full 24 hours, so one hour is a 24th of its height.
  const qreal hour = l.bodyContent.height() / 24;
  // A and B overlap: side by side, half the column each.
  EXPECT_NEAR(a[0]->rect.width(), column / 2 - 2, 0.5);
  EXPECT_NEAR(b[0]->rect.width(), column / 2 - 2, 0.5);
  EXPECT_GT(b[0]->rect.left(), a[0]->rect.right());
  // Bars are inset by one pixel at each end: 9 to 11 gives two hours less 2 pixels.
  EXPECT_NEAR(a[0]->rect.top(), 9 * hour + 1, 0.5);
  EXPECT_NEAR(a[0]->rect.bottom(), 11 * hour - 1, 0.5);
  // C lasts no time: at 14:00, the whole width, only as tall as its text.
  EXPECT_NEAR(c[0]->rect.top(), 14 * hour + 1, 0.5);
  EXPECT_LT(c[0]->rect.height(), hour / 2);
  // C overlaps neither A nor B, so it does not share its column with them.
  EXPECT_NEAR(c[0]->rect.width(), column - 2, 0.5);
  EXPECT_EQ(c[0]->region, Region::Body);
  // D and E lie in the all-day band above the hours.
  for (int e : {3, 4}) {
    const auto band = itemsOf(l, e);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0]->region, Region::ColumnHeader);
  }
  EXPECT_GT(l.region(Region::Body).top(), 56);
}

TEST_F(CalendarLayoutTest, TimelinesHaveOneRowPerResourceId) {
  // Awa comes twice under id 7, yet gets one row: the distinct ids 7, 8 and 0 make three.
  source.people = {{"Awa", 7, Qt::red, ""}, {"Awa", 7, Qt::red, ""}, {"Bruno", 8, Qt::blue, ""},
                   {"", 0, Qt::gray, ""}};
  source.list = {
      {"A", DateTime::local(2026, 12, 15, 9), DateTime::local(2026, 12, 15, 11), 7},
      {"B", DateTime::local(2026, 12, 15, 10), DateTime::local(2026, 12, 15, 12), 7},
      {"C", DateTime::local(2026, 12, 16, 9), DateTime::local(2026, 12, 16, 11), 8},
      {"D", DateTime::local(2026, 12, 16, 9), DateTime::local(2026, 12, 16, 11), 99},  // no row
  };
  for (V view : {V::TimelineDay, V::TimelineWeek, V::TimelineWorkWeek, V::TimelineMonth}) {
    SCOPED_TRACE(static_cast<int>(view));
    const Layout l = lay(view, QDate(2026, 12, 15));
    ASSERT_EQ(l.avatars.size(), 3u);
    std::vector<QRectF> rows;
    // Rows are taken in the order of the targets, which the checks below read as id 7 first, then
    // 8.
    for (const Target& t : l.targets) {
      if (t.kind == Target::Kind::Resource) rows.push_back(t.rect);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(l.region(Region::RowHeader).width(), kResourceColumnWidth);
    // An entry without items returns false, so a task that was not drawn cannot pass for one in
    // its row.
    const auto inRow = [&](int entry, int row) {
      for (const Item* i : itemsOf(l, entry)) {
        if (i->rect.top() < rows[static_cast<std::size_t>(row)].top() ||
            i->rect.bottom() > rows[static_cast<std::size_t>(row)].bottom()) {
          return false;
        }
      }
      return !itemsOf(l, entry).empty();
    };
    EXPECT_TRUE(inRow(0, 0));
    EXPECT_TRUE(inRow(1, 0));
    EXPECT_TRUE(itemsOf(l, 3).empty());
    // C is on the 16th, a day the one-day timeline of the 15th does not show.
    if (view != V::TimelineDay) {
      EXPECT_TRUE(inRow(2, 1));
    }
    // A and B overlap in time: two lanes, one above the other.
    EXPECT_NE(itemsOf(l, 0)[0]->rect.top(), itemsOf(l, 1)[0]->rect.top());
  }
}

// Samples one pixel at half the height, 28 / 2 = 14, and near the left edge. One ResourceImages
// serves all the calls, so mixing up two resources would show as a wrong colour.
TEST(ResourceImagesTest, EachResourceWithoutPictureHasItsOwnStandIn) {
  ResourceImages images;
  const auto middle = [&](const CalendarResource& r) {
    return images.picture(r, 28).toImage().pixelColor(4, 14);
  };
  for (const QString& image : {QString(), QStringLiteral("assets/no_such_picture.png")}) {
    SCOPED_TRACE(image.toStdString());
    EXPECT_EQ(middle({"Bruno", 8, QColor(0xC6, 0x28, 0x28), image}), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(middle({"Christelle", 9, QColor(0x15, 0x65, 0xC0), image}), QColor(0x15, 0x65, 0xC0));
  }
  // An asset is drawn itself, not the colour.
  EXPECT_NE(middle({"Awa", 7, QColor(0xC6, 0x28, 0x28), "assets/logo.svg"}), QColor(0xC6, 0x28, 0x28));
}

}  // namespace
}  // namespace zelvora::calendar
