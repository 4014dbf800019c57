// Stored layout of in-app notifications.
#include <gtest/gtest.h>

#include "domain/store/notification_message_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::IndexType;
using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Checks the byte layout of a stored notification: its property table and indexes, the null
// markers, the size figures and the handling of cut or altered bytes. Each storage test builds its
// own Layout, writes a record with it and reads the bytes back through the same slot table. The
// record made here serves the tests that need set values, with an empty but present subtitle, a
// non-ASCII label and both UTC and local dates.
NotificationMessage fullNotification() {
  return NotificationMessage{.id = 31,
                             .apiObjetId = "n-31",
                             .label =
                                 "Nouvelle t\xC3\xA2"
                                 "che",
                             .subtitle = "",
                             .title = "Planning",
                             .structureId = 3,
                             .type = "user_to_USER",
                             .userId = 7,
                             .senderId = 8,
                             .see = false,
                             .opened = true,
                             .route = "/taches/12",
                             .deleteAt = DateTime::utc(2024, 7, 1),
                             .createAt = DateTime::local(2024, 6, 30, 23, 0),
                             .updateAt = DateTime::utc(2024, 6, 30, 22, 0, 0, 0, 999)};
}

TEST(NotificationMessageStore, Schema) {
  const auto& s = NotificationMessageSchema();
  EXPECT_EQ(s.name, "NotificationMessage");
  EXPECT_EQ(s.id, 3295979118857253532);
  // The position in this list is the property id, so order matters as much as names: hashCode must
  // stay at 3, where a later test reads it by number.
  test::expectProperties(s.properties,
                         {{"apiObjetId", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"label", StoredType::String},
                          {"opened", StoredType::Bool},
                          {"route", StoredType::String},
                          {"see", StoredType::Bool},
                          {"senderId", StoredType::Long},
                          {"structureId", StoredType::Long},
                          {"subtitle", StoredType::String},
                          {"title", StoredType::String},
                          {"type", StoredType::String},
                          {"updateAt", StoredType::DateTime},
                          {"userId", StoredType::Long}},
                         "NotificationMessage");
  EXPECT_TRUE(s.properties[12].enumValues.empty());  // a plain text
  // Fatal on mismatch, because the lines below index up to s.indexes[4].
  ASSERT_EQ(s.indexes.size(), 5u);
  test::expectIndex(s.indexes[0], "structureId", "structureId", IndexType::Value, false, false,
                    6204730021891567339);
  test::expectIndex(s.indexes[1], "type", "type", IndexType::Hash, false, true,
                    5117122708147080838);
  test::expectIndex(s.indexes[2], "userId", "userId", IndexType::Value, false, false,
                    -2005826577402374815);
  test::expectIndex(s.indexes[3], "senderId", "senderId", IndexType::Value, false, false,
                    -1619654757968658561);
  test::expectIndex(s.indexes[4], "see", "see", IndexType::Value, false, false,
                    -1062592129266819385);
  EXPECT_TRUE(s.embeddedSchemas.empty());
}

TEST(NotificationMessageStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    test::ScopedTz tz(zone);
    const Layout<NotificationMessage, true> layout;
    // Built inside the loop because createAt is a local time: 23:00 is 23:00 UTC in the first pass
    // but 17:30 UTC under Asia/Kolkata.
    const NotificationMessage n = fullNotification();
    // The key is not among the stored properties, so the reader must be handed 31; the comparison
    // treats dates as instants.
    test::expectSameValues(layout.read(layout.write(n), 31), n);  // type kept as typed
  }
}

TEST(NotificationMessageStore, EmptyRecordAndBooleans) {
  const Layout<NotificationMessage, true> layout;
  const NotificationMessage empty{.id = 6};
  const Bytes bytes = layout.write(empty);
  layout.expectAllNull(empty, bytes);
  const NotificationMessage back = layout.read(bytes, 6);
  test::expectSameValues(back, empty);
  EXPECT_FALSE(back.see);  // neither true nor false

  // A flag takes one byte: 2 for true, 1 for false, which leaves 0 as the null marker.
  Bytes b = layout.write({.see = true, .opened = false});
  EXPECT_EQ(b[layout.slot("see")], std::byte{2});
  EXPECT_EQ(b[layout.slot("opened")], std::byte{1});
  // Any byte other than 1 or 2 must read as no value, not as false; the check is on presence.
  for (int stored : {0, 3, 0xFF}) {
    b[layout.slot("see")] = std::byte(stored);
    EXPECT_FALSE(layout.read(b).see) << stored;
  }
}

TEST(NotificationMessageStore, SizeFigures) {
  const Layout<NotificationMessage, true> layout;
  // The flag sits in the static section, so the bytes beyond it come from the 12 characters of
  // type: 39 estimated, 15 written. The estimate sizes the write buffer and may be larger than the
  // result, never smaller.
  const NotificationMessage n{.type = "USER_TO_USER", .see = true};
  EXPECT_EQ(_notificationMessageEstimateSize(n, layout.table, layout.embedded),
            layout.staticSize() + 39);
  EXPECT_EQ(layout.write(n).size(), layout.staticSize() + 15u);
}

TEST(NotificationMessageStore, SinglePropertyReadsAndOlderObjects) {
  // These three properties get slots after the older static section, so writeOlder leaves them
  // out.
  const Layout<NotificationMessage, true> layout({"see", "userId", "hashCode"});
  const NotificationMessage n = fullNotification();
  const Bytes bytes = layout.write(n);
  EXPECT_EQ(std::any_cast<std::int64_t>(layout.prop(bytes, 3)), record::hashCode(n));
  EXPECT_EQ(layout.prop<record::Opt<bool>>(bytes, "see"), false);
  layout.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 15

  const Bytes older = layout.writeOlder(n);
  const NotificationMessage back = layout.read(older, 31);
  // The record did hold see = false, so this proves the value is absent: a stored false would be a
  // present value and fail here.
  EXPECT_FALSE(back.see);
  EXPECT_FALSE(back.userId);
  EXPECT_EQ(back.senderId, 8);
  EXPECT_EQ(std::any_cast<std::int64_t>(layout.prop(older, 3)), objectdb::kNullLong);

  layout.expectEveryPrefixRefused(bytes);
  layout.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
