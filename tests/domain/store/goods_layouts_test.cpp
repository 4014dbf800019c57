// Stored layouts of the goods and documents types: schema constants and
// property tables, then the reading and writing rules every one of them
// follows (typed over all fourteen types).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "domain/store/catalogue_schema.h"
#include "domain/store/commande_schema.h"
#include "domain/store/depense_schema.h"
#include "domain/store/devis_schema.h"
#include "domain/store/document_liee_schema.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/goods_records.h"
#include "domain/store/mesure_schema.h"
#include "domain/store/tache_schema.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using test::Stored;

// "name:type", enumerations with their names, copies with their type.
std::string describe(const std::vector<objectdb::PropertySchema>& properties) {
  std::string out;
  for (const auto& p : properties) {
    if (!out.empty()) out += ", ";
    out += p.name + ":" + std::string(objectdb::storedTypeName(p.type));
    if (!p.enumValues.empty()) {
      out += "[";
      for (std::size_t i = 0; i < p.enumValues.size(); ++i) {
        // The separator goes before every name but the first, so factureStatus comes out as
        // "factureStatus:string[PAYE|NON_PAYE|AVANCES]".
        out += (i ? "|" : "") + p.enumValues[i];
      }
      out += "]";
    }
    if (!p.target.empty()) out += "<" + p.target + ">";
  }
  return out;
}

// The names are joined in schema order, so a comparison with the result fails on a changed order
// as well as on a missing type.
std::string names(const std::vector<objectdb::EmbeddedSchema>& schemas) {
  std::string out;
  for (const auto& s : schemas) out += (out.empty() ? "" : ", ") + s.name;
  return out;
}

// What the layouts of this share and of the types they embed are called.
const std::map<std::string, std::int64_t> kEmbeddedIds = {
    {"CatalogueEmbedded", 5014652420512182432},
    {"ClientEmbedded", -6535196257179266244},
    {"DocumentLieeEmbedded", 4320604102454211183},
    {"EquipementEmbedded", -2256576511815057916},
    {"FourniseurEmbedded", -5108028865473114712},
    {"MesureEmbedded", -3629481180194445580},
    {"ModelCategoryEmbedded", 2049939601101791553},
    {"ModelMesureEmbedded", 132662891431659817},
    {"PayementHistorieEmbedded", -3878642871619078633},
    {"StructureEmbedded", 3994667874730254221},
    {"UserAccountEmbedded", 9199479985817004512},
};

// The text is split after hashCode because that is where the copy's extra id property is sorted
// in. It ends with a comma and a space, so either the tail or "id:long, " can follow directly.
const char* const kEquipementHead =
    "apiObjetId:string, availableOnWeb:bool, category:string, categoryId:long, codeBar:string, "
    "codeNPIU:string, createAt:dateTime, debutPromotion:dateTime, deleteAt:dateTime, "
    "description:string, equipementType:string[PRODUIT|SERVICE|SERVICE_DIRECT], "
    "finPromotion:dateTime, fourniseurId:long, fourniseurUserAccount:object<FourniseurEmbedded>, "
    "hashCode:long, ";
const char* const kEquipementTail =
    "margeProduit:double, name:string, nbreArticleVendu:long, nbreVente:long, prix:double, "
    "prixPromotion:double, qteAlertStock:long, qteInitial:long, qteRestante:long, "
    "qteSelectionne:long, serviceRangeType:string[MAIN_OEUVRE_GLOBALE|MAIN_OEUVRE_PAR_HEURE|"
    "MAIN_OEUVRE_PAR_JOUR|MAIN_OEUVRE_PAR_SEMAINE|MAIN_OEUVRE_PAR_MOIS], structureId:long, "
    "unite:string, updateAt:dateTime, urlMedia:string";

struct CollectionCase {
  // A row keeps a reference and not a copy, so the schema function has to return an object that
  // outlives the table.
  const objectdb::CollectionSchema& schema;
  std::int64_t id;
  std::string properties;
  std::string indexes;  // "name:value|hash:unique:caseSensitive:id"
  std::string embedded;
};

std::string describe(const std::vector<objectdb::IndexSchema>& indexes) {
  std::string out;
  for (const auto& ix : indexes) {
    if (!out.empty()) out += ", ";
    // A bar code index, for example, gives "codeBar:codeBar:hash:nonunique:case:" followed by its
    // id. The replace part appears just for indexes that set it, so a plain index and a replacing
    // one can never yield the same text.
    out += ix.name + ":" + ix.property + ":" +
           (ix.type == objectdb::IndexType::Hash ? "hash" : "value") +
           (ix.unique ? ":unique" : ":nonunique") + (ix.caseSensitive ? ":case" : ":nocase") +
           (ix.replace ? ":replace" : "") + ":" + std::to_string(ix.id());
  }
  return out;
}

// Shared by all nine collections. The id is the same in each of them, so it cannot depend on the
// collection the index belongs to.
const std::string kStructureIdIndex =
    "structureId:structureId:value:nonunique:nocase:6204730021891567339";

TEST(GoodsLayoutTest, CollectionSchemas) {
  const std::vector<CollectionCase> cases = {
      {EquipementSchema(), 8826869420525205246, std::string(kEquipementHead) + kEquipementTail,
       kStructureIdIndex + ", codeBar:codeBar:hash:nonunique:case:5131866325296162980",
       "FourniseurEmbedded"},
      {FactureSchema(), 8963995958051377092,
       "apiObjetId:string, client:object<ClientEmbedded>, clientId:long, createAt:dateTime, "
       "dateDeLivraison:dateTime, deleteAt:dateTime, depositaire:object<UserAccountEmbedded>, "
       "depositaireId:long, devisId:long, documentLiee:objectList<DocumentLieeEmbedded>, "
       "equipements:objectList<EquipementEmbedded>, "
       "factureStatus:string[PAYE|NON_PAYE|AVANCES], hashCode:long, montantMainOeuvre:double, "
       "montantMargeMateriel:double, montantRecu:double, montantRemis:double, "
       "montantTotal:double, montantTotalHt:double, "
       "payementHistorie:objectList<PayementHistorieEmbedded>, "
       "payementType:string[ESPECE|MOBILE|BON_DE_PAIEMENT], recetteDescription:string, "
       "reference:string, remise:double, resteApayer:double, structureId:long, tacheId:long, "
       "updateAt:dateTime, vendeur:object<UserAccountEmbedded>, vendeurId:long",
       kStructureIdIndex,
       "ClientEmbedded, UserAccountEmbedded, DocumentLieeEmbedded, EquipementEmbedded, "
       "FourniseurEmbedded, PayementHistorieEmbedded"},
      {DevisSchema(), 4446902952888641103,
       "apiObjetId:string, catalogues:objectList<CatalogueEmbedded>, "
       "client:object<ClientEmbedded>, clientId:long, createAt:dateTime, deleteAt:dateTime, "
       "description:string, devisStatus:string[SIGNE|NON_SIGNE|REJETE], "
       "equipements:objectList<EquipementEmbedded>, hashCode:long, label:string, "
       "mesures:objectList<MesureEmbedded>, montantEquipement:double, "
       "montantMainOeuvre:double, montantTotal:double, noteClient:stringList, "
       "reference:string, signatureClient:string, signatureResponsable:string, "
       "structureId:long, tacheId:long, updateAt:dateTime",
       kStructureIdIndex,
       "ClientEmbedded, EquipementEmbedded, FourniseurEmbedded, CatalogueEmbedded, "
       "StructureEmbedded, ModelMesureEmbedded, ModelCategoryEmbedded, MesureEmbedded"},
      {CommandeSchema(), -688734561904518230,
       "apiObjetId:string, commandeStatus:string[EN_COURS|LIVRE|ANNULER], createAt:dateTime, "
       "deleteAt:dateTime, equipements:objectList<EquipementEmbedded>, "
       "fourniseurAccount:object<FourniseurEmbedded>, fourniseurAccountId:long, "
       "hashCode:long, montantTotal:double, structureId:long, updateAt:dateTime, "
       "userAccount:object<UserAccountEmbedded>, userAccountId:long",
       kStructureIdIndex, "UserAccountEmbedded, FourniseurEmbedded, EquipementEmbedded"},
      {MesureSchema(), 4956753427848842386,
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, "
       "structureId:long, titre:string, updateAt:dateTime, valeur:double",
       kStructureIdIndex, ""},
      {DocumentLieeSchema(), -2439197156360275387,
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, "
       "structureId:long, title:string, updateAt:dateTime, urlLink:string",
       kStructureIdIndex, ""},
      {DepenseSchema(), 4341293917417966819,
       "alreadyDuplicate:bool, apiObjetId:string, commandeId:long, commentaire:string, "
       "createAt:dateTime, deleteAt:dateTime, depenseState:string[EN_ATTENTTE|VALIDE|REGETE], "
       "depenseType:string[LOYER|FACTURE|ACHAT_MATERIEL|SALAIRE|DEPLACEMENT|OTHER], "
       "hashCode:long, label:string, neededBy:object<UserAccountEmbedded>, "
       "neededByAccountId:long, "
       "recurrencePeriod:string[AUCUNE|ANNUELLE|MENSUELLE|JOURNALIERE], "
       "sommeDepense:double, structureId:long, updateAt:dateTime, "
       "validateBy:object<UserAccountEmbedded>, validateByAccountId:long",
       kStructureIdIndex, "UserAccountEmbedded"},
      {TacheSchema(), -5209963792433666429,
       "apiObjetId:string, catalogue:object<CatalogueEmbedded>, client:object<ClientEmbedded>, "
       "clientAge:string[ENFANT|BEBE|ADULTE|ADOLESCENT], clientId:long, "
       "clientSexe:string[HOMME|FEMME|MIXTE], createAccountId:long, createAt:dateTime, "
       "deleteAt:dateTime, description:string, employeAccount:object<UserAccountEmbedded>, "
       "employeAccountId:long, endAt:dateTime, equipements:objectList<EquipementEmbedded>, "
       "hashCode:long, isAllDay:bool, label:string, mesures:objectList<MesureEmbedded>, "
       "noteClient:stringList, reference:string, startAt:dateTime, structureId:long, "
       "tacheStatus:string[EN_COURS|TERMINE|A_VENIR|ABANDONNE], updateAt:dateTime, "
       "urlsImagesEquipementClient:objectList<DocumentLieeEmbedded>, "
       "urlsImagesProduitFini:stringList",
       kStructureIdIndex,
       "ClientEmbedded, UserAccountEmbedded, DocumentLieeEmbedded, CatalogueEmbedded, "
       "StructureEmbedded, ModelMesureEmbedded, ModelCategoryEmbedded, EquipementEmbedded, "
       "FourniseurEmbedded, MesureEmbedded"},
      {CatalogueSchema(), 7968722692539278569,
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, "
       "isPublic:bool, label:string, structure:object<StructureEmbedded>, structureId:long, "
       "updateAt:dateTime, urlsImages:stringList, urlsImagesPatron:stringList",
       kStructureIdIndex + ", isPublic:isPublic:value:nonunique:nocase:2214302907416402660",
       "StructureEmbedded, ModelMesureEmbedded, ModelCategoryEmbedded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema.name);
    // The id is pinned to a literal and then compared with the one derived from the name. The
    // literal catches a renamed type or a changed derivation, either of which would detach
    // existing data from its schema; the second check catches an id that no longer belongs to the
    // name.
    EXPECT_EQ(c.schema.id, c.id);
    EXPECT_EQ(c.schema.id, objectdb::schemaId(c.schema.name));
    EXPECT_EQ(describe(c.schema.properties), c.properties);
    EXPECT_EQ(describe(c.schema.indexes), c.indexes);
    // The list has to include types reached through other copies. Facture names FourniseurEmbedded
    // although it has no such property itself: the type comes in through the lines of equipements.
    EXPECT_EQ(names(c.schema.embeddedSchemas), c.embedded);
    // A type that is not in the table makes at() throw, which fails the test, so a newly embedded
    // type needs its id added above.
    for (const auto& e : c.schema.embeddedSchemas)
      EXPECT_EQ(e.id, kEmbeddedIds.at(e.name)) << e.name;
  }
}

TEST(GoodsLayoutTest, EmbeddedSchemas) {
  struct Case {
    // A reference again, with the same demand on the schema functions as in the collection table.
    const objectdb::EmbeddedSchema& schema;
    std::string properties;
  };
  // Compared with its collection, a copy's table has one more property, id, placed by name after
  // hashCode. PayementHistorieEmbedded has no id at all, which is why the typed tests below ask
  // whether the member exists.
  const std::vector<Case> cases = {
      {EquipementEmbeddedSchema(), std::string(kEquipementHead) + "id:long, " + kEquipementTail},
      {PayementHistorieEmbeddedSchema(),
       "apiObjetId:string, hashCode:long, montantPaye:double, montantRestant:double, "
       "montantTotal:double, payedAt:dateTime"},
      {CatalogueEmbeddedSchema(),
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, id:long, "
       "isPublic:bool, label:string, structure:object<StructureEmbedded>, structureId:long, "
       "updateAt:dateTime, urlsImages:stringList, urlsImagesPatron:stringList"},
      {MesureEmbeddedSchema(),
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, id:long, "
       "structureId:long, titre:string, updateAt:dateTime, valeur:double"},
      {DocumentLieeEmbeddedSchema(),
       "apiObjetId:string, createAt:dateTime, deleteAt:dateTime, hashCode:long, id:long, "
       "structureId:long, title:string, updateAt:dateTime, urlLink:string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema.name);
    // The ids come from the same table that the collections are checked against, so a copy's
    // schema and its mentions in collections cannot drift apart.
    EXPECT_EQ(c.schema.id, kEmbeddedIds.at(c.schema.name));
    EXPECT_EQ(describe(c.schema.properties), c.properties);
  }
}

// ---- Rules every type follows -------------------------------------------

template <class R, bool C>
struct As {
  using Record = R;
  // Says whether the record is stored under a key of its own, which decides if its id comes from
  // the key or from a property.
  static constexpr bool kCollection = C;
};

struct TypeNames {
  template <class T>
  static std::string GetName(int) {
    // Used by the test framework to name each instance after its record class instead of a bare
    // index.
    return std::string(T::Record::kClassName);
  }
};

using GoodsTypes =
    ::testing::Types<As<Equipement, true>, As<EquipementEmbedded, false>, As<Facture, true>,
                     As<PayementHistorieEmbedded, false>, As<Devis, true>,
                     As<CatalogueEmbedded, false>, As<Catalogue, true>, As<Commande, true>,
                     As<Mesure, true>, As<MesureEmbedded, false>, As<DocumentLiee, true>,
                     As<DocumentLieeEmbedded, false>, As<Depense, true>, As<Tache, true>>;

template <class T>
class GoodsRulesTest : public ::testing::Test {
 protected:
  using R = typename T::Record;
  static constexpr bool kCollection = T::kCollection;
  using Codec = store::RecordCodec<R, kCollection>;

  // Built anew for each test, since the framework creates one fixture object per test. Tests reach
  // it through this-> because the base class depends on the type parameter.
  Stored<R, kCollection> s;

  // The record as the reader gives it back: a collection's id is the key.
  static R keyed(R r, std::int64_t id) {
    // The member test runs at compile time: for a record without an id the assignment would not
    // compile, so the branch has to vanish there. With C false the id is left alone, because a
    // copy reads its id from its own slot.
    if constexpr (requires { r.id; }) {
      if (kCollection) r.id = id;
    }
    return r;
  }
  std::int64_t idOf(const R& r) const {
    // Gives the key under which the record must be read back to compare equal. A missing id gives
    // 0, which does no harm for copies because their reader takes the id from the stored property.
    if constexpr (requires { r.id; }) return r.id.value_or(0);
    return 0;
  }
};
TYPED_TEST_SUITE(GoodsRulesTest, GoodsTypes, TypeNames);

TYPED_TEST(GoodsRulesTest, UnknownPropertyAtBothEnds) {
  const auto bytes = this->s.write(test::filled<typename TestFixture::R>());
  const int n = int(TestFixture::Codec::kProperties.size());
  // The valid ids run from 0 to n - 1. Mesure, for instance, has 8 properties, so -1 and 8 must
  // fail while 0 and 7 are read below.
  for (int bad : {-1, n}) {
    try {
      this->s.readProp(bytes, bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const objectdb::ObjectDbError& e) {
      // The message is part of what is checked, including the offending id.
      EXPECT_EQ(std::string(e.what()), "Unknown property with id " + std::to_string(bad));
    }
  }
  EXPECT_NO_THROW(this->s.readProp(bytes, 0));
  EXPECT_NO_THROW(this->s.readProp(bytes, n - 1));
}

TYPED_TEST(GoodsRulesTest, RoundTripUnderTwoZones) {
  using R = typename TestFixture::R;
  // St. John's lies a half hour off the whole-hour zones, so a conversion that works in whole
  // hours would show here, while UTC covers the case of no offset at all.
  for (const char* zone : {"UTC", "America/St_Johns"}) {
    test::ScopedTz tz(zone);
    // Filled inside the zone's scope, so creating, writing and reading all happen under the same
    // local time.
    const R r = test::filled<R>();
    const auto bytes = this->s.write(r);
    const R back = this->s.read(bytes, this->idOf(r));
    EXPECT_EQ(test::storedDiff(r, back), "") << zone;
    record::forEachField<R>([&](const auto& f) {
      // The type test is done at compile time because the lambda is instantiated for each field
      // type, and isUtc() would not compile for the others. The dereference relies on filled
      // records having their dates set.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(back.*(f.member))>,
                                   record::Opt<DateTime>>) {
        EXPECT_FALSE((back.*(f.member))->isUtc()) << f.name;  // read back in local time
      }
    });
    // hashCode is written from the record and read as stored.
    const int h = this->s.idOf("hashCode");
    // Compared with the hash of the original record, not of the one read back, so an error in
    // reading cannot hide one in writing.
    EXPECT_EQ(std::any_cast<std::int64_t>(this->s.readProp(bytes, h)), record::hashCode(r));
  }
}

TYPED_TEST(GoodsRulesTest, AllNullRecordIsItsStaticSection) {
  using R = typename TestFixture::R;
  // Collections get id 5 to match the key given to the read at the end. A copy keeps its null id,
  // and the same read then shows that the key does not leak into it.
  const R r = TestFixture::keyed(R{}, 5);
  const auto bytes = this->s.write(r);
  const std::uint32_t S = this->s.table.staticSize();
  EXPECT_EQ(this->s.estimate(r), S);
  // The size has to be right before the slots are looked at, as the loop reads the bytes at fixed
  // offsets.
  ASSERT_EQ(bytes.size(), S);
  const auto properties = store::propertySchemas<R, TestFixture::kCollection>();
  for (std::size_t id = 0; id < properties.size(); ++id) {
    const auto& p = properties[id];
    const std::uint32_t slot = this->s.table[id];
    SCOPED_TRACE(p.name);
    switch (p.type) {
      case objectdb::StoredType::Bool:
        // Null takes the byte 0 here, so a stored false needs another value to stay
        // distinguishable.
        EXPECT_EQ(test::getLe(bytes, slot, 1), 0u);
        break;
      case objectdb::StoredType::Double:
        // Compared as raw bits, so the check does not depend on how the null pattern compares as a
        // floating-point number.
        EXPECT_EQ(test::getLe(bytes, slot, 8), objectdb::kNullDoubleBits);
        break;
      case objectdb::StoredType::Long:
      case objectdb::StoredType::DateTime:
        // hashCode is computed at write time, so it is the one numeric slot that holds a real
        // value even when all fields are null.
        EXPECT_EQ(std::int64_t(test::getLe(bytes, slot, 8)),
                  p.name == "hashCode" ? record::hashCode(r) : objectdb::kNullLong);
        break;
      default:
        // Texts, lists and nested copies keep a 3-byte offset in their slot, and 0 means there is
        // nothing to point to.
        EXPECT_EQ(test::getLe(bytes, slot, 3), 0u);
    }
  }
  EXPECT_EQ(test::storedDiff(r, this->s.read(bytes, 5)), "");
}

// Values that are set but empty, zero or false stay set.
template <record::Record R>
R zeroed() {
  R r{};
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    // The kind has to be a constant, since each branch below assigns a value that would not
    // compile for fields of the other kinds.
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    auto& v = r.*(f.member);
    if constexpr (kind == record::Kind::Integer) {
      v = 0;
    } else if constexpr (kind == record::Kind::Decimal) {
      // Negative zero equals 0.0 in a normal comparison and differs from it in the sign bit alone.
      v = -0.0;
    } else if constexpr (kind == record::Kind::Boolean) {
      v = false;
    } else if constexpr (kind == record::Kind::DateTime) {
      // The epoch itself is zero microseconds, a moment that must not be mistaken for a missing
      // date.
      v = DateTime::fromMicrosecondsSinceEpoch(0, true);
    } else if constexpr (kind == record::Kind::Text) {
      v = "";
    } else if constexpr (kind == record::Kind::Enumeration) {
      v = typename record::KindOf<Member>::Value{};
    } else if constexpr (kind == record::Kind::Object) {
      // A copy whose own fields are all null is still a copy: it is stored as a nested record and
      // must not collapse into a null pointer.
      v = std::make_shared<typename record::KindOf<Member>::Element>();
    } else {
      // What remains are the lists. element_type is the vector behind the shared pointer, so this
      // makes a list that is set and has no elements.
      v = std::make_shared<typename Member::element_type>();
    }
  });
  return r;
}

TYPED_TEST(GoodsRulesTest, EmptyZeroAndFalseAreNotNull) {
  using R = typename TestFixture::R;
  const R r = zeroed<R>();
  const R back = this->s.read(this->s.write(r), this->idOf(r));
  EXPECT_EQ(test::storedDiff(r, back), "");
}

// An object written under an older, shorter layout: its static size ends
// before the slots of the later properties, which read as null.
TYPED_TEST(GoodsRulesTest, OlderShorterObjectsReadMissingSlotsAsNull) {
  using R = typename TestFixture::R;
  const auto& props = TestFixture::Codec::kProperties;
  const R full = test::filled<R>();
  // Keeps just the first property, then half of them, then all but the last. For Mesure with its 8
  // properties the cuts are 1, 4 and 7.
  for (std::size_t cut : {std::size_t{1}, props.size() / 2, props.size() - 1}) {
    auto bytes = this->s.write(full);
    const std::uint32_t older = this->s.table[cut];
    // The first two bytes hold the static size, and the reader decides by it which slots exist.
    // Lowering it to the offset of slot number cut hides that slot and the later ones, while the
    // bytes stay where they are and the offsets in the earlier slots still lead to their values.
    test::putLe(bytes, 0, older, 2);
    R expected = full;
    for (std::size_t id = 0; id < props.size(); ++id) {
      // Skips slots that are still inside the shortened section, and properties with a negative
      // field index, which have no record field to clear.
      if (this->s.table[id] < older || props[id].field < 0) continue;
      int i = 0;
      record::forEachField<R>([&](const auto& f) {
        // The fields have different types, so they cannot be indexed at run time; the walk counts
        // them and clears the one whose position matches.
        if (i++ == props[id].field) expected.*(f.member) = {};
      });
    }
    SCOPED_TRACE(cut);
    EXPECT_EQ(test::storedDiff(expected, this->s.read(bytes, this->idOf(full))), "");
    const int h = this->s.idOf("hashCode");
    const std::int64_t hash = std::any_cast<std::int64_t>(this->s.readProp(bytes, h));
    // The property read obeys the shortened size too. In Mesure hashCode has id 3, so it reads as
    // null for the cut at 1 and keeps its value for the cuts at 4 and 7.
    EXPECT_EQ(hash,
              this->s.table[std::size_t(h)] < older ? record::hashCode(full) : objectdb::kNullLong);
  }
}

// A stored constant name in another case, a label or the empty text reads
// as null, and nothing else of the record changes.
TYPED_TEST(GoodsRulesTest, UnknownEnumerationNamesReadAsNull) {
  using R = typename TestFixture::R;
  const R r = test::filled<R>();
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    // Types without enumerations pass with nothing to check, since the body is dropped for each of
    // their fields.
    if constexpr (record::KindOf<Member>::kind == record::Kind::Enumeration) {
      const std::uint32_t slot = this->s.slotOf(f.name);
      R expected = r;
      expected.*(f.member) = std::nullopt;
      auto lower = this->s.write(r);
      const std::size_t text = test::getLe(lower, slot, 3);
      // A zero offset would mean the value was stored as null, and the patches below would then
      // damage the head of the record. The assertion leaves just the lambda call for this field.
      ASSERT_NE(text, 0u);
      // The text starts 3 bytes after its offset, behind its length. Setting bit 0x20 turns an
      // ASCII capital into its small letter and keeps the length unchanged.
      lower[text + 3] |= std::byte{0x20};  // "PRODUIT" -> "pRODUIT"
      EXPECT_EQ(test::storedDiff(expected, this->s.read(lower, this->idOf(r))), "") << f.name;
      auto empty = this->s.write(r);
      // Sets the stored length to 0, so the name reads as the empty text. Its letters stay in the
      // bytes unused, and no other offset has to move.
      test::putLe(empty, text, 0, 3);
      EXPECT_EQ(test::storedDiff(expected, this->s.read(empty, this->idOf(r))), "") << f.name;
    }
  });
}

}  // namespace
}  // namespace zelvora
