// Stored layout of the support contact record.
#include <gtest/gtest.h>

#include "domain/store/contact_us_config_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// Pins the stored form of the support contact record: its schema, round trips in two zones, the
// size estimate, reads of single properties, and objects written without some of them. One filled
// record serves the round trips and the property reads, while small records made on the spot
// isolate the null and size cases. It mixes UTC dates with a local one, so it must be built after
// the zone is set.
ContactUsConfig fullContact() {
  return ContactUsConfig{.id = 1,
                         .phoneOrange = "+237 699 00 11 22",
                         .phoneMtn = "+237677001122",
                         .phoneCamtel = "",
                         .adresseEmail = "support@example.cm",
                         .adresseCountry = "Cameroun",
                         .adresseCity = "Yaound\xC3\xA9",
                         .webSites = "https://a.example, https://b.example",
                         .createAt = DateTime::utc(2023, 1, 1),
                         .updateAt = DateTime::local(2024, 3, 10, 2, 30),
                         .deleteAt = DateTime::utc(2024, 12, 31, 23, 59, 59, 999, 999)};
}

TEST(ContactUsConfigStore, Schema) {
  const auto& s = ContactUsConfigSchema();
  EXPECT_EQ(s.name, "ContactUsConfig");
  EXPECT_EQ(s.id, -610167130554640096);
  // The id is not among the stored properties, which is why the reads below pass it in. Positions
  // run from 0 to 10, with hashCode at 5 and webSites last.
  test::expectProperties(s.properties,
                         {{"adresseCity", StoredType::String},
                          {"adresseCountry", StoredType::String},
                          {"adresseEmail", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"phoneCamtel", StoredType::String},
                          {"phoneMtn", StoredType::String},
                          {"phoneOrange", StoredType::String},
                          {"updateAt", StoredType::DateTime},
                          {"webSites", StoredType::String}},
                         "ContactUsConfig");
  EXPECT_TRUE(s.indexes.empty());
  EXPECT_TRUE(s.embeddedSchemas.empty());
}

TEST(ContactUsConfigStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "America/New_York"}) {
    // On 10 March 2024 New York clocks jump from 2:00 to 3:00, so the local 2:30 in updateAt does
    // not exist there. The round trip must still return the same value as the one built.
    test::ScopedTz tz(zone);
    const Layout<ContactUsConfig, true> contact;
    const ContactUsConfig c = fullContact();
    test::expectSameValues(contact.read(contact.write(c), 1), c);
  }
}

TEST(ContactUsConfigStore, EmptyRecordEstimateAndProperties) {
  // Names what writeOlder omits: the last property and one from the middle.
  const Layout<ContactUsConfig, true> contact({"webSites", "hashCode"});
  const ContactUsConfig empty{.id = 1};
  const Bytes bytes = contact.write(empty);
  contact.expectAllNull(empty, bytes);
  test::expectSameValues(contact.read(bytes, 1), empty);

  // A date takes its room in the static part, so setting one adds nothing to the estimate.
  EXPECT_EQ(contact.estimate({.createAt = DateTime::utc(2024)}), contact.staticSize());
  const ContactUsConfig c{.phoneOrange = std::string(16, '6'), .adresseCity = "Douala "};
  // Each set string adds 3 bytes plus 3 per character: 3 + 16 * 3 = 51 for the phone, and 3 + 7 *
  // 3 = 24 for the city, whose trailing space counts. Null strings add nothing.
  EXPECT_EQ(_contactUsConfigEstimateSize(c, contact.table, contact.embedded),
            contact.staticSize() + 51 + 24);

  const ContactUsConfig full = fullContact();
  const Bytes fb = contact.write(full);
  EXPECT_EQ(std::any_cast<std::int64_t>(contact.prop(fb, 5)), record::hashCode(full));
  EXPECT_EQ(contact.prop<record::Opt<std::string>>(fb, "webSites"), full.webSites);
  contact.expectUnknownPropertiesAtBothEnds(fb);  // -1 and 11

  const Bytes older = contact.writeOlder(full);
  const ContactUsConfig back = contact.read(older, 1);
  EXPECT_FALSE(back.webSites);
  EXPECT_EQ(back.phoneMtn, full.phoneMtn);
  EXPECT_EQ(std::any_cast<std::int64_t>(contact.prop(older, 5)), objectdb::kNullLong);

  contact.expectEveryPrefixRefused(fb);
  contact.expectDamageContained(fb);
}

}  // namespace
}  // namespace zelvora
