#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/ennum/category_type.h"

namespace zelvora {

// A category of products or services, or a unit of measure, of a structure
// (Embedded = false), and the same category held in a structure's category
// lists (Embedded = true). The type must be present in JSON; the embedded
// form reads its ids from texts of digits as the backend sends them there.
template <bool Embedded>
struct CategoryT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<std::string> titre;
  record::Opt<std::string> description;
  record::Opt<std::int64_t> qteItem;
  record::Opt<std::int64_t> maxItem;
  record::Opt<CategoryType> categoryType;
  record::Opt<DateTime> deleteAt;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;

  static constexpr std::string_view kClassName = Embedded ? "ModelCategoryEmbedded" : "Category";

  static constexpr auto fields() {
    using namespace record;
    constexpr unsigned kIdForm = Embedded ? kDigitText : kNone;
    return record::FieldList{
        field("id", &CategoryT::id, kIdForm),
        field("apiObjetId", &CategoryT::apiObjetId),
        field("structureId", &CategoryT::structureId, kIdForm),
        field("titre", &CategoryT::titre),
        field("description", &CategoryT::description),
        field("qteItem", &CategoryT::qteItem),
        field("maxItem", &CategoryT::maxItem),
        field("categoryType", &CategoryT::categoryType, kRequired),
        field("deleteAt", &CategoryT::deleteAt),
        field("createAt", &CategoryT::createAt),
        field("updateAt", &CategoryT::updateAt),
    };
  }
  // No copyFields(): a category is copied by copyWith() below only.
};

using Category = CategoryT<false>;
using ModelCategoryEmbedded = CategoryT<true>;

// Copy of a category: structureId replaces the source's only when given;
// createAt, qteItem and maxItem always replace it, even when empty.
inline Category copyWith(const Category& source, record::Opt<DateTime> createAt,
                         record::Opt<std::int64_t> qteItem, record::Opt<std::int64_t> maxItem,
                         record::Opt<std::int64_t> structureId = std::nullopt) {
  Category copy = record::copyWith(source);
  if (structureId) copy.structureId = structureId;
  copy.createAt = createAt;
  copy.qteItem = qteItem;
  copy.maxItem = maxItem;
  return copy;
}

}  // namespace zelvora
