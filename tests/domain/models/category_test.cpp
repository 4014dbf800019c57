/*
 * Checks the reading rules of categories and measure models, then their text form, equality and
 * copying. Category and its embedded form write the same JSON but do not accept the same input:
 * the embedded one needs its ids and takes them as numbers or digit texts, while the plain one
 * takes numbers or nothing. Both need a category type. The tables run one value through the two
 * readers, with an empty optional marking a result that must be a RecordReadError.
 */
#include <gtest/gtest.h>

#include "domain/models/category.h"
#include "domain/models/embedded/model_category_embedded.h"
#include "domain/models/embedded/model_mesure_embedded.h"
#include "support/tz.h"

namespace zelvora {
namespace {

TEST(CategoryTest, TypeMustBePresent) {
  const struct {
    Json value;
    // Tells a missing key from an explicit null. Both are refused, but they reach the reader in
    // different ways.
    bool present;
    std::optional<CategoryType> expected;  // nullopt: unreadable
  } cases[] = {
      {nullptr, false, std::nullopt},
      {nullptr, true, std::nullopt},
      {"", true, CategoryType::PRODUIT},
      {"UNITE", true, CategoryType::UNITE},
      {"SERVICE", true, CategoryType::SERVICE},
      {"unite", true, std::nullopt},
      {"SERVICE_DIRECT", true, std::nullopt},  // an EquipementType name
      {1, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump() + (c.present ? "" : " (missing)"));
    // The ids are texts because the embedded form reads them so, and it cannot be read without
    // ids.
    Json j = {{"id", "3"}, {"structureId", "7"}};
    if (c.present) j["categoryType"] = c.value;
    if (c.expected) {
      // Built without ids, since Category would refuse the text ids of j before the type could be
      // judged. An empty type text reads as PRODUIT, but "unite" is refused because names match by
      // case.
      EXPECT_EQ(record::fromJson<Category>(Json{{"categoryType", c.value}})->categoryType,
                c.expected);
      EXPECT_EQ(record::fromJson<ModelCategoryEmbedded>(j)->categoryType, c.expected);
    } else {
      Json plain = j;
      // Category refuses text ids as well, so they are taken out; otherwise the throw would prove
      // nothing about the type.
      plain.erase("id");
      plain.erase("structureId");
      EXPECT_THROW(record::fromJson<Category>(plain), record::RecordReadError);
      EXPECT_THROW(record::fromJson<ModelCategoryEmbedded>(j), record::RecordReadError);
    }
  }
}

// Runs each value through both id keys and both forms. A text id must be a whole integer with
// nothing around it: "-4" gives -4, while " 12", "12a" and "1.5" fail. "99999999999999999999"
// fails too, being above the largest 64-bit integer, 9223372036854775807. The number 12.0 is
// refused by both forms because it is a floating-point value, even though it has no fraction.
TEST(CategoryTest, IdsOfTheRecordAndOfTheModel) {
  struct Case {
    Json id;
    std::optional<std::int64_t> model;  // nullopt: the model is unreadable
    bool categoryReadable;
    std::optional<std::int64_t> category;
  };
  const Case cases[] = {
      {"1681655400123", 1681655400123, false, std::nullopt},
      {"-4", -4, false, std::nullopt},
      {1681655400123, 1681655400123, true, 1681655400123},  // as toJson writes it
      {nullptr, std::nullopt, true, std::nullopt},
      {"", std::nullopt, false, std::nullopt},
      {"12a", std::nullopt, false, std::nullopt},
      {"1.5", std::nullopt, false, std::nullopt},
      {" 12", std::nullopt, false, std::nullopt},
      {"99999999999999999999", std::nullopt, false, std::nullopt},
      {12.0, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.dump());
    for (const char* key : {"id", "structureId"}) {
      // Both ids start out readable and one is then overwritten, so the outcome depends on the
      // value under test.
      Json model = {{"id", "1"}, {"structureId", "1"}, {"categoryType", "PRODUIT"}};
      model[key] = c.id;
      if (c.model) {
        const auto m = *record::fromJson<ModelCategoryEmbedded>(model);
        EXPECT_EQ(std::string(key) == "id" ? m.id : m.structureId, c.model);
      } else {
        EXPECT_THROW(record::fromJson<ModelCategoryEmbedded>(model), record::RecordReadError);
      }
      const Json category = {{key, c.id}, {"categoryType", "PRODUIT"}};
      if (c.categoryReadable) {
        const auto r = *record::fromJson<Category>(category);
        EXPECT_EQ(std::string(key) == "id" ? r.id : r.structureId, c.category);
      } else {
        EXPECT_THROW(record::fromJson<Category>(category), record::RecordReadError);
      }
    }
  }
  // For the embedded form a missing id is as bad as a null one, whereas Category accepts both.
  Json missing = {{"structureId", "1"}, {"categoryType", "PRODUIT"}};
  EXPECT_THROW(record::fromJson<ModelCategoryEmbedded>(missing), record::RecordReadError);

  // Both write the ids as JSON integers, and both read their own JSON back.
  const ModelCategoryEmbedded unit{.id = 41, .structureId = 7, .titre = "kg",
                                   .categoryType = CategoryType::UNITE};
  const Json written = record::toJson(unit);
  // The exact text fixes the order of the keys and shows that empty fields are written as null and
  // not left out.
  EXPECT_EQ(written.dump(),
            R"({"id":41,"apiObjetId":null,"structureId":7,"titre":"kg","description":null,)"
            R"("qteItem":null,"maxItem":null,"categoryType":"UNITE","deleteAt":null,)"
            R"("createAt":null,"updateAt":null})");
  EXPECT_EQ(record::toJson(Category{.id = 41, .structureId = 7, .titre = "kg",
                                    .categoryType = CategoryType::UNITE}),
            written);
  // Integer ids have to be accepted beside texts for this to work, since toJson writes 41 and not
  // "41".
  EXPECT_TRUE(*record::fromJson<ModelCategoryEmbedded>(written) == unit);
}

TEST(CategoryTest, TextFormsAndEquality) {
  const Category c{.id = 2, .titre = "Robes", .maxItem = 20, .categoryType = CategoryType::PRODUIT};
  // The text form prefixes the enum value with its type name, unlike the JSON, which holds the
  // bare name.
  EXPECT_EQ(record::toString(c),
            "Category{ id: 2, apiObjetId: null, structureId: null, titre: Robes, "
            "description: null, qteItem: null, maxItem: 20, categoryType: CategoryType.PRODUIT, "
            "deleteAt: null, createAt: null, updateAt: null,}");
  const ModelCategoryEmbedded m{.id = 2, .titre = "Robes", .maxItem = 20,
                                .categoryType = CategoryType::PRODUIT};
  EXPECT_EQ(record::toString(m).rfind("ModelCategoryEmbedded{ id: 2,", 0), 0u);
  EXPECT_EQ(record::hashCode(m), record::hashCode(c));  // same computation, distinct types
  // A record built in code has no clientSexe, so null is printed. The default for a missing value
  // is applied by reading, not by the type.
  EXPECT_EQ(record::toString(ModelMesureEmbedded{}),
            "ModelMesureEmbedded{ id: null, apiObjetId: null, structureId: null, titre: null, "
            "description: null, urlImage: null, valeurMin: null, valeurMax: null, "
            "clientSexe: null, deleteAt: null, createAt: null, updateAt: null,}");
}

TEST(CategoryTest, CopyWithGivesCountsAndCreation) {
  const Category source{.id = 2, .structureId = 7, .qteItem = 5, .maxItem = 20,
                        .categoryType = CategoryType::SERVICE,
                        .createAt = DateTime::utc(2024, 1, 1)};
  const DateTime now = DateTime::local(2025, 2, 3, 4, 5);

  // The arguments after the source are the creation time, the item count and the maximum. A count
  // of 0 is a real value and replaces the source's 5.
  const Category kept = copyWith(source, now, 0, 30);
  EXPECT_EQ(kept.structureId, 7);  // not given: the source's
  EXPECT_EQ(kept.createAt, now);
  EXPECT_EQ(kept.qteItem, 0);
  EXPECT_EQ(kept.maxItem, 30);
  EXPECT_EQ(kept.categoryType, CategoryType::SERVICE);
  EXPECT_EQ(kept.id, 2);

  // The optional last argument overrides the structure id; when it is left out, the source's 7
  // stays.
  EXPECT_EQ(copyWith(source, now, 0, 30, 9).structureId, 9);

  // The three always-given values replace the source's even when empty.
  const Category emptied = copyWith(source, std::nullopt, std::nullopt, std::nullopt);
  // Passing nullopt clears a field and does not keep the old value, so a caller who wants to keep
  // a count must pass the source's.
  EXPECT_FALSE(emptied.createAt);
  EXPECT_FALSE(emptied.qteItem);
  EXPECT_FALSE(emptied.maxItem);
  EXPECT_EQ(emptied.structureId, 7);
}

// Numbers and texts are not converted into each other here: "200" is refused for a measure and 3
// for an image address. For clientSexe an empty text is readable, while "Femme" fails because of
// its case.
TEST(ModelMesureTest, Reading) {
  const struct {
    const char* key;
    Json value;
    bool readable;
  } cases[] = {
      {"valeurMax", 200.0, true},
      {"valeurMax", "200", false},
      {"clientSexe", "FEMME", true},
      {"clientSexe", "", true},
      {"clientSexe", "Femme", false},
      {"urlImage", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    const Json j = {{"id", 1}, {c.key, c.value}};
    if (c.readable) {
      EXPECT_NO_THROW(record::fromJson<ModelMesureEmbedded>(j));
    } else {
      EXPECT_THROW(record::fromJson<ModelMesureEmbedded>(j), record::RecordReadError);
    }
  }
  const auto model = *record::fromJson<ModelMesureEmbedded>(Json{{"valeurMax", 200.0}});
  EXPECT_EQ(model.valeurMax, 200.0);
  EXPECT_EQ(model.clientSexe, ClientSexe::MIXTE);  // missing: for both
  // A JSON null in place of the whole record gives an empty result and no error, so a caller has
  // to test the result before dereferencing it.
  EXPECT_FALSE(record::fromJson<ModelMesureEmbedded>(Json(nullptr)));
}

}  // namespace
}  // namespace zelvora
