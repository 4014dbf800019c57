// Stored layout of web-shop site configurations.
#include <gtest/gtest.h>

#include "domain/store/site_config_schema.h"
#include "people_store_support.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::StoredType;
using test::Bytes;
using test::Layout;

// The field holds its list through a shared pointer, so a null pointer means no list and a pointer
// to an empty vector means an empty one. This helper always yields the second kind, even for no
// texts.
record::TextList texts(std::vector<std::string> v) {
  return std::make_shared<std::vector<std::string>>(std::move(v));
}

// Every property is set, with values that are easily lost: templateId 0, an empty secondaryColor,
// an empty text between two banners, and catch phrases whose letters take two or three bytes in
// UTF-8. updateAt is in local time, so the time zone has to be set before the call.
SiteConfig fullSiteConfig() {
  return SiteConfig{.id = 2,
                    .apiObjetId = "site-2",
                    .apiBaseRefObjectId = "ref",
                    .structureId = 3,
                    .siteSimpleLink = "atelier",
                    .siteFullLink = "https://atelier.example",
                    .primaryColor = "#112233",
                    .secondaryColor = "",
                    .primaryDarkColor = "#000000",
                    .secondaryDarkColor = "#111111",
                    .textColor = "#FFFFFF",
                    .textDarkColor = "#EEEEEE",
                    .catchPhrase = "Le style \xC3\xA0 votre mesure",
                    .catchPhraseDescription = "\xE2\x82\xAC",  // €
                    .urlLogo = "https://img.example/l.png",
                    .templateId = 0,
                    .produitEnAvantId = 55,
                    .bannerImageUrls = texts({"b1.png", "", "b3.png"}),
                    .createAt = DateTime::utc(2024, 1, 2, 3, 4, 5, 6, 7),
                    .updateAt = DateTime::local(2024, 10, 27, 1, 30),
                    .deleteAt = DateTime::utc(2030, 12, 31)};
}

TEST(SiteConfigStore, Schema) {
  const auto& s = SiteConfigSchema();
  EXPECT_EQ(s.name, "SiteConfig");
  EXPECT_EQ(s.id, -5500671431479218251);
  // Position in this sorted list is the property id, which puts bannerImageUrls at 2 and hashCode
  // at 7. The id member is missing because it serves as the key.
  test::expectProperties(s.properties,
                         {{"apiBaseRefObjectId", StoredType::String},
                          {"apiObjetId", StoredType::String},
                          {"bannerImageUrls", StoredType::StringList},
                          {"catchPhrase", StoredType::String},
                          {"catchPhraseDescription", StoredType::String},
                          {"createAt", StoredType::DateTime},
                          {"deleteAt", StoredType::DateTime},
                          {"hashCode", StoredType::Long},
                          {"primaryColor", StoredType::String},
                          {"primaryDarkColor", StoredType::String},
                          {"produitEnAvantId", StoredType::Long},
                          {"secondaryColor", StoredType::String},
                          {"secondaryDarkColor", StoredType::String},
                          {"siteFullLink", StoredType::String},
                          {"siteSimpleLink", StoredType::String},
                          {"structureId", StoredType::Long},
                          {"templateId", StoredType::Long},
                          {"textColor", StoredType::String},
                          {"textDarkColor", StoredType::String},
                          {"updateAt", StoredType::DateTime},
                          {"urlLogo", StoredType::String}},
                         "SiteConfig");
  // structureId is stored here as a plain property, without the index that Presence has on it.
  EXPECT_TRUE(s.indexes.empty());
  EXPECT_TRUE(s.embeddedSchemas.empty());
}

TEST(SiteConfigStore, RoundTripsUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    test::ScopedTz tz(zone);
    const Layout<SiteConfig, true> site;
    // Created after ScopedTz so that updateAt follows the zone. In Kolkata 01:30 on 27 October is
    // 20:00 UTC on the 26th, so the stored instant falls on another day than the local one.
    const SiteConfig c = fullSiteConfig();
    test::expectSameValues(site.read(site.write(c), 2), c);  // banners in order, "" kept
  }
}

TEST(SiteConfigStore, NullEmptyAndFilledBannerLists) {
  const Layout<SiteConfig, true> site;
  const SiteConfig empty{.id = 4};
  const Bytes bytes = site.write(empty);
  site.expectAllNull(empty, bytes);
  const SiteConfig back = site.read(bytes, 4);
  test::expectSameValues(back, empty);
  EXPECT_FALSE(back.bannerImageUrls);  // null, not an empty list

  const Bytes none = site.write({.bannerImageUrls = texts({})});
  // The inner read takes the 3-byte offset from the property's slot, and the outer one takes the
  // 3-byte item count found at that offset. An empty list thus occupies space of its own with a
  // count of 0.
  EXPECT_EQ(test::readLe(none, test::readLe(none, site.slot("bannerImageUrls"), 3), 3), 0u);
  const auto read = site.read(none).bannerImageUrls;
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->empty());

  for (const char* field : {"structureId", "templateId", "produitEnAvantId"}) {
    // The bytes are written afresh for each field, so only the field being tested holds the
    // marker. Overwriting its 8 bytes with kNullLong must make a stored 1 read as null.
    Bytes b = site.write({.structureId = 1, .templateId = 1, .produitEnAvantId = 1});
    test::writeLe(b, site.slot(field), std::uint64_t(objectdb::kNullLong), 8);
    EXPECT_FALSE(site.prop<record::Opt<std::int64_t>>(b, field)) << field;
  }
}

TEST(SiteConfigStore, SizeEstimate) {
  const Layout<SiteConfig, true> site;
  // Numbers and dates fit in the static section and add nothing.
  EXPECT_EQ(site.estimate({.structureId = 3, .createAt = DateTime::utc(2024)}), site.staticSize());
  // The list counts 3 bytes for itself, then 3 + 3 * length for each text: 3 + 33 + 93 = 129.
  const SiteConfig c{.bannerImageUrls = texts({std::string(10, 'a'), std::string(30, 'b')})};
  EXPECT_EQ(_siteConfigEstimateSize(c, site.table, site.embedded), site.staticSize() + 129);
}

TEST(SiteConfigStore, SinglePropertyReadsAndOlderObjects) {
  // Objects from writeOlder are written without these three properties.
  const Layout<SiteConfig, true> site({"bannerImageUrls", "urlLogo", "hashCode"});
  const SiteConfig c = fullSiteConfig();
  const Bytes bytes = site.write(c);
  EXPECT_EQ(std::any_cast<std::int64_t>(site.prop(bytes, 7)), record::hashCode(c));
  // Both sides are dereferenced so that the texts are compared and not the pointers.
  EXPECT_EQ(*site.prop<record::TextList>(bytes, "bannerImageUrls"), *c.bannerImageUrls);
  site.expectUnknownPropertiesAtBothEnds(bytes);  // -1 and 21

  const Bytes older = site.writeOlder(c);
  const SiteConfig back = site.read(older, 2);
  // A missing list reads as null, not as an empty list. catchPhrase is property 3, directly after
  // the missing property 2, so its value also shows that later properties are still found in their
  // right places.
  EXPECT_FALSE(back.bannerImageUrls);
  EXPECT_FALSE(back.urlLogo);
  EXPECT_EQ(back.catchPhrase, c.catchPhrase);
  // A missing hashCode gives kNullLong, because this property is returned as a plain int64.
  EXPECT_EQ(std::any_cast<std::int64_t>(site.prop(older, 7)), objectdb::kNullLong);
}

TEST(SiteConfigStore, DamagedObjectsAreRefused) {
  const Layout<SiteConfig, true> site;
  // The filled record includes a list with an empty item as well as single texts, so the checks
  // also reach counts and lengths nested inside a list.
  const Bytes bytes = site.write(fullSiteConfig());
  site.expectEveryPrefixRefused(bytes);
  site.expectDamageContained(bytes);
}

}  // namespace
}  // namespace zelvora
