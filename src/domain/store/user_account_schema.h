#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/user_account.h"
#include "domain/store/codec_names.h"
#include "domain/store/query_ops.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_NAMES(UserAccount, userAccount)
ZELVORA_EMBEDDED_CODEC_NAMES(UserAccountEmbedded, userAccountEmbedded)

// The unique index over the text a user signs in with (phone or e-mail).
inline constexpr std::string_view kUserAccountPhoneIndex = "Numero de telephone ou email";

// Accounts of the device's users, under their `id`; `phone` is unique.
const objectdb::CollectionSchema& UserAccountSchema();
// The account snapshot held by invoices, orders, expenses, tasks and notes.
const objectdb::EmbeddedSchema& UserAccountEmbeddedSchema();

class UserAccountQuery : public store::QueryOps<UserAccount, UserAccountQuery> {
 public:
  using QueryOps::QueryOps;

  // The whole text, letter case included.
  UserAccountQuery phoneEqualTo(const std::string& phone) const {
    return filter(objectdb::Filter::equalTo("phone", objectdb::QueryValue(phone), true));
  }
  // `structureId` equal to one of the given ids (an empty one: no structure).
  UserAccountQuery structureIdIn(const std::vector<std::optional<std::int64_t>>& ids) const {
    std::vector<objectdb::Filter> any;
    for (const auto& id : ids) {
      any.push_back(objectdb::Filter::equalTo("structureId", objectdb::QueryValue(id)));
    }
    return filter(objectdb::Filter::anyOf(std::move(any)));
  }
};

// The UserAccount collection as a query.
inline UserAccountQuery userAccounts(objectdb::ObjectDb& db) {
  return store::collectionQuery<UserAccountQuery, UserAccount>(db);
}

}  // namespace zelvora
