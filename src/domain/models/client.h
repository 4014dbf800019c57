/*
 * Lets generic record code handle a customer without code written for it: fields() pairs each
 * stored member with its text key, kClassName names the type, and copyFields() lists what a copy
 * may replace. All three can be evaluated at compile time, and the one template argument decides
 * where the two forms differ.
 */
#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/ennum/client_type.h"

namespace zelvora {

// A customer of a structure (Embedded = false) and its snapshot held inside
// invoices, quotes and tasks (Embedded = true): twins with one description.
template <bool Embedded>
struct ClientT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> nomComplet;
  record::Opt<std::string> email;
  record::Opt<std::string> telephone;
  record::Opt<ClientType> clientType;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = Embedded ? "ClientEmbedded" : "Client";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &ClientT::id),
        field("apiObjetId", &ClientT::apiObjetId),
        field("structureId", &ClientT::structureId),
        field("nomComplet", &ClientT::nomComplet),
        field("email", &ClientT::email),
        field("telephone", &ClientT::telephone),
        field("clientType", &ClientT::clientType),
        field("createAt", &ClientT::createAt),
        field("updateAt", &ClientT::updateAt),
        field("deleteAt", &ClientT::deleteAt),
    };
  }

  static constexpr auto copyFields() {
    // The branches return different tuple types, so the choice has to be made at compile time:
    // with a plain if, the deduced return type would conflict and the template would not compile.
    if constexpr (Embedded) {
      return std::tuple{};
    } else {
      return std::tuple{&ClientT::structureId, &ClientT::createAt};
    }
  }
};

using Client = ClientT<false>;
using ClientEmbedded = ClientT<true>;

}  // namespace zelvora
