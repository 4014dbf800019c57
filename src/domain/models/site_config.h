/*
 * Models the settings of a web-shop site as a flat record of optional members and one list of
 * banner images. fields() pairs each member with its text key and adds flags where reading needs a
 * special rule. Those flags belong to the stored names and types, so changing a member's type
 * means checking its entry as well.
 */
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// Settings of a structure's web-shop site, as the backend keeps them. The
// colour texts are carried as they are.
struct SiteConfig {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> apiBaseRefObjectId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> siteSimpleLink;
  record::Opt<std::string> siteFullLink;
  // The light and dark colours are separate members with no fallback between them here, so a
  // reader must cope with one being set while its counterpart is empty.
  record::Opt<std::string> primaryColor;
  record::Opt<std::string> secondaryColor;
  record::Opt<std::string> primaryDarkColor;
  record::Opt<std::string> secondaryDarkColor;
  record::Opt<std::string> textColor;
  record::Opt<std::string> textDarkColor;
  record::Opt<std::string> catchPhrase;
  record::Opt<std::string> catchPhraseDescription;
  record::Opt<std::string> urlLogo;
  record::Opt<std::int64_t> templateId;
  record::Opt<std::int64_t> produitEnAvantId;
  // The only member that is not an Opt and the only one marked kRequired below, so it cannot be
  // treated as optional like its neighbours.
  record::TextList bannerImageUrls;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "SiteConfig";

  static constexpr auto fields() {
    using namespace record;
    // kDigitText lets a number arrive as a text of digits, "12" as well as 12. The ids that point
    // to other records carry it, while the record's own id does not. The flags live in the record
    // namespace, which is why the whole namespace is opened here rather than field alone.
    return record::FieldList{
        field("id", &SiteConfig::id),
        field("apiObjetId", &SiteConfig::apiObjetId),
        field("apiBaseRefObjectId", &SiteConfig::apiBaseRefObjectId),
        field("structureId", &SiteConfig::structureId, kDigitText),
        field("siteSimpleLink", &SiteConfig::siteSimpleLink),
        field("siteFullLink", &SiteConfig::siteFullLink),
        field("primaryColor", &SiteConfig::primaryColor),
        field("secondaryColor", &SiteConfig::secondaryColor),
        field("primaryDarkColor", &SiteConfig::primaryDarkColor),
        field("secondaryDarkColor", &SiteConfig::secondaryDarkColor),
        field("textColor", &SiteConfig::textColor),
        field("textDarkColor", &SiteConfig::textDarkColor),
        field("catchPhrase", &SiteConfig::catchPhrase),
        field("catchPhraseDescription", &SiteConfig::catchPhraseDescription),
        field("urlLogo", &SiteConfig::urlLogo),
        field("templateId", &SiteConfig::templateId, kDigitText),
        field("produitEnAvantId", &SiteConfig::produitEnAvantId, kDigitText),
        // Required (see fromJson below).
        field("bannerImageUrls", &SiteConfig::bannerImageUrls, kRequired),
        field("createAt", &SiteConfig::createAt, kStrictDate),
        field("updateAt", &SiteConfig::updateAt, kStrictDate),
        field("deleteAt", &SiteConfig::deleteAt, kStrictDate),
    };
  }
};

}  // namespace zelvora
