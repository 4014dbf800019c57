#pragma once

#include <string_view>
#include <tuple>

#include "core/record/record_ops.h"
#include "domain/models/structure.h"

namespace zelvora {

// A catalogue entry: a creation a workshop shows, with pictures of it and of
// its patterns (Embedded = false), and the copy of it that quotes and tasks
// keep (Embedded = true). Neither has a map form.
template <bool Embedded>
struct CatalogueT {
  record::Opt<std::int64_t> id;
  record::Opt<std::string> apiObjetId;
  record::Opt<std::int64_t> structureId;
  record::Opt<bool> isPublic;
  record::Ref<StructureEmbedded> structure;
  record::Opt<std::string> label;
  record::TextList urlsImages;
  record::TextList urlsImagesPatron;
  record::Opt<DateTime> createAt;
  record::Opt<DateTime> updateAt;
  record::Opt<DateTime> deleteAt;

  static constexpr std::string_view kClassName = Embedded ? "CatalogueEmbedded" : "Catalogue";

  static constexpr auto fields() {
    using record::field;
    return record::FieldList{
        field("id", &CatalogueT::id),
        field("apiObjetId", &CatalogueT::apiObjetId),
        field("structureId", &CatalogueT::structureId),
        field("isPublic", &CatalogueT::isPublic),
        field("structure", &CatalogueT::structure),
        field("label", &CatalogueT::label),
        field("urlsImages", &CatalogueT::urlsImages),
        field("urlsImagesPatron", &CatalogueT::urlsImagesPatron),
        field("createAt", &CatalogueT::createAt),
        field("updateAt", &CatalogueT::updateAt),
        field("deleteAt", &CatalogueT::deleteAt),
    };
  }
  // No copyFields(): an entry is copied by copyWith() below only.
};

using Catalogue = CatalogueT<false>;
using CatalogueEmbedded = CatalogueT<true>;

// Copy of an entry as it is first saved: always public, with the given
// creation time and structure copy (even when empty); structureId replaces
// the source's only when given. The picture lists stay shared.
inline Catalogue copyWith(const Catalogue& source, record::Opt<DateTime> createAt,
                          record::Ref<StructureEmbedded> structure,
                          record::Opt<std::int64_t> structureId = std::nullopt) {
  Catalogue copy = record::copyWith(source);
  if (structureId) copy.structureId = structureId;
  copy.createAt = createAt;
  copy.structure = std::move(structure);
  copy.isPublic = true;
  return copy;
}

}  // namespace zelvora
