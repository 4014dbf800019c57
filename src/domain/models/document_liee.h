#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"

namespace zelvora {

// A linked document: a title and the address of a file, in practice a picture
// (Embedded = false), and the copy that invoices and tasks keep
// (Embedded = true). Neither has a map form or a copy operation.
template <bool Embedded>
struct DocumentLieeT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> title;
  record::Opt<std::string> urlLink;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = Embedded ? "DocumentLieeEmbedded" : "DocumentLiee";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &DocumentLieeT::id),
        field("apiObjetId", &DocumentLieeT::apiObjetId),
        field("structureId", &DocumentLieeT::structureId),
        field("title", &DocumentLieeT::title),
        field("urlLink", &DocumentLieeT::urlLink),
        field("deleteAt", &DocumentLieeT::deleteAt),
        field("createAt", &DocumentLieeT::createAt),
        field("updateAt", &DocumentLieeT::updateAt),
    };
  }
};

using DocumentLiee = DocumentLieeT<false>;
using DocumentLieeEmbedded = DocumentLieeT<true>;

}  // namespace zelvora
