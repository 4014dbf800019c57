/*
 * Checks reading and writing of two configuration records that differ in how strict they are.
 * SiteConfig refuses an object without its references and banner list, and a date it cannot parse
 * makes it unreadable; ContactUsConfig accepts an empty object and drops such a date. The site
 * tests start from minimalSite() and change one part of it, so each failure can be traced to that
 * change.
 */
#include "domain/models/site_config.h"

#include <gtest/gtest.h>

#include "domain/models/contact_us_config.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// The smallest object the site reader accepts.
Json minimalSite() {
  // The references are digit texts here; reading turns "12" into the integer 12. The banner list
  // may be empty but must be present.
  return Json{{"structureId", "12"},
              {"templateId", "3"},
              {"produitEnAvantId", "40"},
              {"bannerImageUrls", Json::array()}};
}

TEST(SiteConfigTest, RequiredReferencesAndBanners) {
  const SiteConfig site = *record::fromJson<SiteConfig>(minimalSite());
  EXPECT_EQ(site.structureId, 12);
  EXPECT_EQ(site.templateId, 3);
  EXPECT_EQ(site.produitEnAvantId, 40);
  ASSERT_TRUE(site.bannerImageUrls);
  EXPECT_TRUE(site.bannerImageUrls->empty());
  EXPECT_FALSE(site.id);
  EXPECT_FALSE(site.deleteAt);

  // Absent and null are tried separately for structureId and the banners, as the reader must
  // refuse both. "3a" fails because the whole text has to be digits, and 4.0 because it is no
  // integer. An empty updateAt text is unreadable too, while a null deleteAt is accepted further
  // down.
  const struct {
    const char* key;
    Json value;  // null with remove = true: key left out
    bool remove;
  } unreadable[] = {
      {"structureId", nullptr, true},      {"structureId", nullptr, false},
      {"templateId", "3a", false},         {"produitEnAvantId", "", false},
      {"produitEnAvantId", 4.0, false},    {"bannerImageUrls", nullptr, true},
      {"bannerImageUrls", nullptr, false}, {"bannerImageUrls", "a.png", false},
      {"createAt", "demain", false},       {"updateAt", "", false},
      {"deleteAt", true, false},           {"urlLogo", 5, false},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    Json j = minimalSite();
    if (c.remove) {
      j.erase(c.key);
    } else {
      j[c.key] = c.value;
    }
    EXPECT_THROW(record::fromJson<SiteConfig>(j), record::RecordReadError);
  }

  Json j = minimalSite();
  // Banner elements that are not texts are converted, not refused: 5 becomes "5" and null becomes
  // the word "null".
  j["bannerImageUrls"] = Json::array({"a.png", 5, nullptr});
  j["createAt"] = "2024-03-05T09:07:00.000Z";
  j["deleteAt"] = nullptr;
  const SiteConfig read = *record::fromJson<SiteConfig>(j);
  EXPECT_EQ(*read.bannerImageUrls, (std::vector<std::string>{"a.png", "5", "null"}));
  EXPECT_EQ(read.createAt, DateTime::utc(2024, 3, 5, 9, 7));
  EXPECT_FALSE(read.deleteAt);
  EXPECT_FALSE(record::fromJson<SiteConfig>(Json(nullptr)));
}

TEST(SiteConfigTest, WritesIntegersAndMillisecondsAndReadsThemBack) {
  // In July Paris is two hours ahead of UTC, so local noon is written as the milliseconds of 10:00
  // UTC.
  test::ScopedTz tz("Europe/Paris");
  SiteConfig site{.id = 1,
                  .structureId = 12,
                  .primaryColor = "#FF0000",
                  .templateId = 3,
                  .produitEnAvantId = 40,
                  .updateAt = DateTime::local(2024, 7, 1, 12)};
  site.bannerImageUrls =
      std::make_shared<std::vector<std::string>>(std::vector<std::string>{"https://x/b1.png"});
  const Json j = record::toJson(site);
  EXPECT_EQ(j["structureId"], 12);
  // The references are written as integers although minimalSite() supplies them as texts. The
  // reader must take both forms, or the record could not read its own JSON.
  EXPECT_TRUE(j["templateId"].is_number_integer());
  EXPECT_EQ(j["updateAt"], site.updateAt->millisecondsSinceEpoch());
  EXPECT_EQ(j.size(), 21u);

  const SiteConfig back = *record::fromJson<SiteConfig>(j);
  EXPECT_EQ(back.structureId, 12);
  EXPECT_EQ(back.produitEnAvantId, 40);
  EXPECT_EQ(*back.bannerImageUrls, *site.bannerImageUrls);
  EXPECT_TRUE(back.updateAt->isAtSameMomentAs(*site.updateAt));
  EXPECT_EQ(record::toString(SiteConfig{})
                .rfind("SiteConfig{ id: null, apiObjetId: null, "
                       "apiBaseRefObjectId: null,",
                       0),
            0u);
}

TEST(ContactUsConfigTest, LenientReading) {
  const ContactUsConfig empty = *record::fromJson<ContactUsConfig>(Json::object());
  // Whole-record equality works here because an empty read leaves each field as a new
  // ContactUsConfig has it.
  EXPECT_TRUE(empty == ContactUsConfig{});
  const ContactUsConfig c = *record::fromJson<ContactUsConfig>(
      Json{{"id", 1}, {"phoneMtn", "+237650000000"}, {"createAt", "pas une date"}});
  EXPECT_EQ(c.id, 1);
  EXPECT_EQ(c.phoneMtn, "+237650000000");
  EXPECT_FALSE(c.createAt);
  // No digit texts for this id: "1" in quotes throws, unlike the references of SiteConfig.
  EXPECT_THROW(record::fromJson<ContactUsConfig>(Json{{"id", "1"}}), record::RecordReadError);

  test::ScopedTz tz("UTC");
  EXPECT_EQ(record::toString(ContactUsConfig{.id = 1, .webSites = "https://aide.example"}),
            "ContactUsConfig{ id: 1, phoneOrange: null, phoneMtn: null, phoneCamtel: null, "
            "adresseEmail: null, adresseCountry: null, adresseCity: null, "
            "webSites: https://aide.example, createAt: null, updateAt: null, deleteAt: null,}");
}

}  // namespace
}  // namespace zelvora
