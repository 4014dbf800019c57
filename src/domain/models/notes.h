#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/record/record_ops.h"
#include "domain/models/user_account.h"

namespace zelvora {

// A rich-text note of one user, shared with other users of the structure.
// `note` holds the JSON text of the document's list of delta operations.
struct Notes {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> note;
  record::Opt<std::int64_t> userAccountId;
  record::Ref<UserAccountEmbedded> userAccount;
  record::IntList userAccountIdsList;
  record::RefList<UserAccountEmbedded> userAccountList;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = "Notes";

  static constexpr auto fields() {
    using namespace record;
    return record::FieldList{
        field("id", &Notes::id),
        field("apiObjetId", &Notes::apiObjetId),
        field("structureId", &Notes::structureId),
        field("note", &Notes::note),
        field("userAccountId", &Notes::userAccountId),
        field("userAccount", &Notes::userAccount),
        // Elements are also read from texts of digits (see fromJson below).
        field("userAccountIdsList", &Notes::userAccountIdsList, kDigitText),
        field("userAccountList", &Notes::userAccountList),
        field("createAt", &Notes::createAt),
        field("updateAt", &Notes::updateAt),
        field("deleteAt", &Notes::deleteAt),
    };
  }

  static constexpr auto copyFields() { return std::tuple{&Notes::structureId, &Notes::createAt}; }
};

}  // namespace zelvora
