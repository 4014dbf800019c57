/*
 * Describes a flat record of phone numbers, addresses and web sites to the generic record code
 * through fields(), which ties each member to its text key. It has no structureId, so a record
 * does not say which structure it belongs to, and it declares no copyFields().
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// The support contact shown to the users; the application uses the one
// whose id is 1.
struct ContactUsConfig {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> phoneOrange;
  record::Opt<std::string> phoneMtn;
  record::Opt<std::string> phoneCamtel;
  record::Opt<std::string> adresseEmail;
  record::Opt<std::string> adresseCountry;
  record::Opt<std::string> adresseCity;
  record::Opt<std::string> webSites;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "ContactUsConfig";

  // A member left out of this list stays invisible to code that works from fields(), so a new one
  // has to be added here too.
  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &ContactUsConfig::id),
        field("phoneOrange", &ContactUsConfig::phoneOrange),
        field("phoneMtn", &ContactUsConfig::phoneMtn),
        field("phoneCamtel", &ContactUsConfig::phoneCamtel),
        field("adresseEmail", &ContactUsConfig::adresseEmail),
        field("adresseCountry", &ContactUsConfig::adresseCountry),
        field("adresseCity", &ContactUsConfig::adresseCity),
        field("webSites", &ContactUsConfig::webSites),
        field("createAt", &ContactUsConfig::createAt),
        field("updateAt", &ContactUsConfig::updateAt),
        field("deleteAt", &ContactUsConfig::deleteAt),
    };
  }
};

}  // namespace zelvora
