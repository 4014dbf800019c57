#pragma once

#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "core/record/record_ops.h"
#include "domain/models/ennum/user_role.h"

namespace zelvora {

// A person who signs in to a structure (Embedded = false) and its snapshot held
// inside invoices, orders, expenses, tasks and notes (Embedded = true).
// The credentials travel in JSON and the stored form only: the text and map
// forms leave them out, so a copy made through the map form holds none.
template <bool Embedded>
struct UserAccountT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::string> phone;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> firstName;
  record::Opt<std::string> lastName;
  record::Opt<std::string> profileImage;
  record::Opt<UserRole> role;
  record::Opt<std::string> color;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> lastConnectedAt;
  record::Opt<std::string> password;
  record::Opt<bool> accountNonExpired;
  record::Opt<bool> accountNonLocked;
  record::Opt<bool> credentialsNonExpired;
  record::Opt<bool> enabled;
  record::Opt<DateTime> phoneVerifiedAt;
  record::Opt<std::string> accessToken;
  record::Opt<std::string> refreshToken;
  record::Opt<DateTime> checkInAt;
  record::Opt<DateTime> checkOutAt;
  record::IntList structureListIds;
  // Only the stored account has it, and only the database reads or writes it.
  [[no_unique_address]] std::conditional_t<Embedded, std::monostate, record::Opt<std::string>>
      currentAddress;

  static constexpr std::string_view kClassName = Embedded ? "UserAccountEmbedded" : "UserAccount";

  static constexpr auto fields() {
    using namespace record;
    constexpr unsigned kCredential = kNoText | kNoMap;
    constexpr auto common = FieldList{
        field("id", &UserAccountT::id),
        field("apiObjetId", &UserAccountT::apiObjetId),
        field("phone", &UserAccountT::phone),
        field("structureId", &UserAccountT::structureId),
        field("firstName", &UserAccountT::firstName),
        field("lastName", &UserAccountT::lastName),
        field("profileImage", &UserAccountT::profileImage),
        field("role", &UserAccountT::role, kRequired),
        field("color", &UserAccountT::color),
        field("deleteAt", &UserAccountT::deleteAt),
        field("createAt", &UserAccountT::createAt),
        field("updateAt", &UserAccountT::updateAt),
        field("lastConnectedAt", &UserAccountT::lastConnectedAt),
        field("password", &UserAccountT::password, kCredential),
        field("accountNonExpired", &UserAccountT::accountNonExpired),
        field("accountNonLocked", &UserAccountT::accountNonLocked),
        field("credentialsNonExpired", &UserAccountT::credentialsNonExpired),
        field("enabled", &UserAccountT::enabled),
        field("phoneVerifiedAt", &UserAccountT::phoneVerifiedAt),
        field("accessToken", &UserAccountT::accessToken, kCredential),
        field("refreshToken", &UserAccountT::refreshToken, kCredential),
        field("checkInAt", &UserAccountT::checkInAt),
        field("checkOutAt", &UserAccountT::checkOutAt),
        field("structureListIds", &UserAccountT::structureListIds),
    };
    if constexpr (Embedded) {
      return common;
    } else {
      return common.with(field("currentAddress", &UserAccountT::currentAddress, kStoredOnly));
    }
  }

  static constexpr auto copyFields() {
    if constexpr (Embedded) {
      return std::tuple{};
    } else {
      return std::tuple{&UserAccountT::structureId, &UserAccountT::createAt};
    }
  }
};

using UserAccount = UserAccountT<false>;
using UserAccountEmbedded = UserAccountT<true>;

}  // namespace zelvora
