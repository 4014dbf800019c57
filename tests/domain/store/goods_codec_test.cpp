// Particular rules of the goods and documents codecs: the size figures of
// the worked examples, copies nested in copies, list elements, property ids
// that shift between a collection and its copy.
#include <gtest/gtest.h>

#include <functional>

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

// The vector is moved into shared storage, so listOf<T>({}) gives a list that is set but empty,
// while a list field left alone stays a null pointer. The codec stores the two differently.
template <class T>
std::shared_ptr<std::vector<std::shared_ptr<T>>> listOf(std::vector<std::shared_ptr<T>> v) {
  return std::make_shared<std::vector<std::shared_ptr<T>>>(std::move(v));
}
std::shared_ptr<std::vector<std::string>> texts(std::vector<std::string> v) {
  return std::make_shared<std::vector<std::string>>(std::move(v));
}

// Estimate and stored length beyond the static size.
struct Growth {
  // Computed before writing: a text counts 3 bytes for its length and 3 for each UTF-16 unit, so
  // "abc" gives 3 + 9 = 12.
  std::int64_t estimate;
  // Bytes really written: 3 for a text's length plus its UTF-8 bytes, so "abc" takes 3 + 3 = 6.
  std::int64_t length;
};

template <class R, bool C>
Growth growth(const R& r) {
  const Stored<R, C> s;
  // Subtracting the static size leaves the variable part alone, so the expected figures do not
  // depend on how many fixed slots a type has. The written size is cast to a signed type first,
  // because an unsigned difference would wrap below zero.
  return {s.estimate(r) - s.table.staticSize(),
          std::int64_t(s.write(r).size()) - s.table.staticSize()};
}

template <class R>
std::uint32_t staticSizeOf() {
  return test::layoutOf(store::propertySchemas<R, false>(), R::kClassName).staticSize();
}

TEST(GoodsCodecTest, SizeFiguresOfTheWorkedExamples) {
  const std::string a40(40, 'a'), a10(10, 'a'), a14(14, 'a'), a20(20, 'a'), a60(60, 'a');
  // A nested copy brings its whole static section into the parent's variable part, so figures that
  // contain one are written with F or P and follow a change of the copy's layout.
  const std::int64_t F = staticSizeOf<FourniseurEmbedded>();
  const std::int64_t P = staticSizeOf<PayementHistorieEmbedded>();
  struct Case {
    std::string name;
    std::function<Growth()> measure;
    Growth expected;
  };
  const std::vector<Case> cases = {
      {"product with a name and both types",
       [] {
         // The name counts 12, PRODUIT (7 letters) 3 + 21 = 24 and MAIN_OEUVRE_GLOBALE (19
         // letters) 3 + 57 = 60, together 96. Written they take 6 + 10 + 22 = 38: an enumeration
         // costs as much as its constant name stored as text.
         return growth<Equipement, true>(
             {.name = "abc",
              .equipementType = EquipementType::PRODUIT,
              .serviceRangeType = ServiceRangeType::MAIN_OEUVRE_GLOBALE});
       },
       {96, 38}},
      {"item line with a supplier copy",
       [] {
         // A nested copy costs 3 bytes for its length, then its static size F, then its own
         // variable part, here the text in nom.
         return growth<EquipementEmbedded, false>(
             {.fourniseurUserAccount =
                  std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.nom = "abc"})});
       },
       {3 + F + 12, 3 + F + 6}},
      {"invoice with one payment entry",
       [&] {
         auto entry = std::make_shared<PayementHistorieEmbedded>();
         entry->apiObjetId = a40;
         // The invoice's own reference counts 123. The list adds 3 for itself and 3 for its single
         // entry, and the entry adds P and another 123 for its reference.
         return growth<Facture, true>(
             {.apiObjetId = a40, .payementHistorie = listOf<PayementHistorieEmbedded>({entry})});
       },
       {123 + 3 + 3 + (P + 123), 43 + 3 + 3 + (P + 43)}},
      {"quote with a reference and a status",
       [&] { return growth<Devis, true>({.apiObjetId = a40, .devisStatus = DevisStatus::SIGNE}); },
       {141, 43 + 8}},
      {"quote with a note as well",
       [&] {
         // A text list costs 3 for itself plus the usual cost of each text: 3 + (3 + 60) = 66 on
         // top of the 141 of the previous case, and 3 + (3 + 20) = 26 bytes written.
         return growth<Devis, true>(
             {.apiObjetId = a40, .noteClient = texts({a20}), .devisStatus = DevisStatus::SIGNE});
       },
       {207, 43 + 8 + 26}},
      {"catalogue copy",
       [&] {
         return growth<CatalogueEmbedded, false>(
             {.apiObjetId = a40, .label = a10, .urlsImages = texts({a60})});
       },
       {342, 43 + 13 + 66}},
      {"catalogue entry with the same values",
       [&] {
         // The copy has an id slot that the collection record lacks, but that belongs to the
         // static size, so both variable parts must agree.
         return growth<Catalogue, true>(
             {.apiObjetId = a40, .label = a10, .urlsImages = texts({a60})});
       },
       {342, 43 + 13 + 66}},
      {"order with a reference and a status",
       [&] {
         return growth<Commande, true>(
             {.apiObjetId = a40, .commandeStatus = CommandeStatus::EN_COURS});
       },
       {150, 43 + 11}},
      {"order with an item list of no lines",
       [&] {
         // A list that is set but empty still stores its 3-byte head: 153 here against 150 with
         // the list left null.
         return growth<Commande, true>({.apiObjetId = a40,
                                        .commandeStatus = CommandeStatus::EN_COURS,
                                        .equipements = listOf<EquipementEmbedded>({})});
       },
       {153, 43 + 11 + 3}},
      {"measure",
       [&] { return growth<Mesure, true>({.apiObjetId = a40, .titre = a14}); },
       {168, 60}},
      {"measure copy",
       [&] { return growth<MesureEmbedded, false>({.apiObjetId = a40, .titre = a14}); },
       {168, 60}},
      {"linked document",
       [&] {
         return growth<DocumentLiee, true>({.apiObjetId = a40, .title = a10, .urlLink = a60});
       },
       {339, 43 + 13 + 63}},
      {"linked document copy",
       [&] {
         return growth<DocumentLieeEmbedded, false>(
             {.apiObjetId = a40, .title = a10, .urlLink = a60});
       },
       {339, 43 + 13 + 63}},
      {"linked document with an empty title",
       [] { return growth<DocumentLiee, true>({.title = ""}); },
       {3, 3}},
      {"linked document address beyond ASCII",
       [] {
         // The three characters take 2, 3 and 4 bytes in UTF-8 but 1, 1 and 2 UTF-16 units. The
         // estimate counts the 4 units, 3 + 12 = 15, while the stored text takes 3 + 9 = 12.
         return growth<DocumentLiee, true>({.urlLink = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"});
       },
       {3 + 3 * 4, 3 + 9}},
      {"expense label of one accented letter",
       [] { return growth<Depense, true>({.label = "\xC3\xA9"}); },
       {6, 5}},
      {"task with two finished-product pictures",
       [&] {
         // The list counts 3 + (3 + 30) + (3 + 60) = 99 and is written in 3 + 13 + 23 = 39 bytes.
         return growth<Tache, true>({.urlsImagesProduitFini = texts({a10, a20})});
       },
       {99, 3 + 6 + 30}},
  };
  for (const auto& c : cases) {
    const Growth g = c.measure();
    EXPECT_EQ(g.estimate, c.expected.estimate) << c.name;
    EXPECT_EQ(g.length, c.expected.length) << c.name;
  }
}

TEST(GoodsCodecTest, PaymentEntriesKeepTheirOrderAndNullEntriesReadAsDistinctEmptyOnes) {
  // Paris is two hours ahead of UTC in May, so a read that took the stored UTC moment for local
  // clock time would miss it by two hours. Under a UTC zone that mistake would go unnoticed.
  test::ScopedTz tz("Europe/Paris");
  const Stored<Facture, true> s;
  Facture f;
  f.payementHistorie = listOf<PayementHistorieEmbedded>({});
  for (int i = 0; i < 3; ++i) {
    f.payementHistorie->push_back(std::make_shared<PayementHistorieEmbedded>(
        PayementHistorieEmbedded{.montantTotal = 300,
                                 .montantPaye = 100.0 * (i + 1),
                                 .payedAt = DateTime::utc(2024, 5, i + 1)}));
  }
  const Facture back = s.read(s.write(f), 1);
  ASSERT_EQ(back.payementHistorie->size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& e = *(*back.payementHistorie)[std::size_t(i)];
    EXPECT_EQ(e.montantPaye, 100.0 * (i + 1));
    EXPECT_TRUE(e.payedAt->isAtSameMomentAs(DateTime::utc(2024, 5, i + 1)));
    EXPECT_FALSE(e.payedAt->isUtc());
  }

  // Four entries, the second and fourth stored as entry 0.
  f.payementHistorie = listOf<PayementHistorieEmbedded>(
      {(*f.payementHistorie)[0], nullptr, (*f.payementHistorie)[1], nullptr});
  // The invoice read here is a temporary; the shared pointer taken from it keeps the list alive
  // for the checks below.
  const auto list = s.read(s.write(f), 1).payementHistorie;
  ASSERT_EQ(list->size(), 4u);
  ASSERT_TRUE((*list)[1] && (*list)[3]);
  EXPECT_NE((*list)[1].get(), (*list)[3].get());  // never one shared object
  EXPECT_EQ(test::storedDiff(*(*list)[1], PayementHistorieEmbedded{}), "");
  (*list)[1]->montantPaye = 5;
  // The change made through the second entry must not show in the fourth, which proves by effect
  // that the two are separate objects.
  EXPECT_FALSE((*list)[3]->montantPaye);
}

TEST(GoodsCodecTest, OneUserAsSellerAndDepositaryIsStoredTwice) {
  const Stored<Facture, true> s;
  auto user = std::make_shared<UserAccountEmbedded>(test::filled<UserAccountEmbedded>());
  // One shared object sits in both fields. The format has no notion of sharing, so the writer has
  // to emit it once per field.
  const Facture f{.vendeur = user, .depositaire = user};
  const auto bytes = s.write(f);
  // The slot of a nested copy holds a 3-byte offset from the start of the record, and at that
  // offset stands the copy's 3-byte length. The checks below follow both steps.
  const auto vendeurAt = test::getLe(bytes, s.slotOf("vendeur"), 3);
  const auto depositaireAt = test::getLe(bytes, s.slotOf("depositaire"), 3);
  EXPECT_NE(vendeurAt, depositaireAt);
  EXPECT_EQ(test::getLe(bytes, vendeurAt, 3), test::getLe(bytes, depositaireAt, 3));
  const Facture back = s.read(bytes, 1);
  EXPECT_NE(back.vendeur.get(), back.depositaire.get());
  EXPECT_EQ(test::storedDiff(*back.vendeur, *user), "");
  EXPECT_EQ(test::storedDiff(*back.depositaire, *user), "");
}

TEST(GoodsCodecTest, SupplierCopyNullEmptyAndItsOwnId) {
  const Stored<Equipement, true> s;
  const std::uint32_t F = staticSizeOf<FourniseurEmbedded>();

  const auto none = s.write(Equipement{.name = "x"});
  // Offset 0 stands for null. It cannot clash with a real copy, because the record's first bytes
  // hold its static size.
  EXPECT_EQ(test::getLe(none, s.slotOf("fourniseurUserAccount"), 3), 0u);
  EXPECT_FALSE(s.read(none, 1).fourniseurUserAccount);

  const auto empty =
      s.write(Equipement{.fourniseurUserAccount = std::make_shared<FourniseurEmbedded>()});
  const auto at = test::getLe(empty, s.slotOf("fourniseurUserAccount"), 3);
  EXPECT_EQ(test::getLe(empty, at, 3), F);  // a nested record of its static size
  const auto copy = s.read(empty, 1).fourniseurUserAccount;
  ASSERT_TRUE(copy);
  EXPECT_EQ(test::storedDiff(*copy, FourniseurEmbedded{}), "");

  // The copy's id is its own property, though its reader is given 0.
  const auto kept = s.read(
      s.write(Equipement{.fourniseurUserAccount =
                             std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.id = 77})}),
      1);
  EXPECT_EQ(kept.fourniseurUserAccount->id, 77);

  // A collection record takes the key; a copy keeps its stored id.
  EXPECT_EQ(s.read(s.write(Equipement{.id = 3}), 9).id, 9);
  const Stored<EquipementEmbedded, false> se;
  // The key argument 0 is ignored for a copy, so the stored 42 comes back.
  EXPECT_EQ(se.read(se.write(EquipementEmbedded{.id = 42}), 0).id, 42);
  const auto noId = se.write(EquipementEmbedded{});
  // An absent id is stored as the reserved null number, not as 0, which would read back as a set
  // id.
  EXPECT_EQ(std::int64_t(test::getLe(noId, se.slotOf("id"), 8)), objectdb::kNullLong);
  EXPECT_FALSE(se.read(noId).id);
}

template <class T>
T as(const std::any& v) {
  // any_cast demands the exact type, so each use also checks what the property read returns: an
  // Opt<double> where a field may be null, but a plain std::int64_t for hashCode.
  return std::any_cast<T>(v);
}

TEST(GoodsCodecTest, PropertyReadsById) {
  const DateTime when = DateTime::utc(2024, 2, 3);
  {
    const Stored<Equipement, true> s;
    const Stored<EquipementEmbedded, false> se;
    const auto product = s.write({.margeProduit = 12.5, .urlMedia = "m", .updateAt = when});
    const auto line = se.write({.id = 42, .margeProduit = 12.5, .urlMedia = "m", .updateAt = when});
    // Property ids follow the sorted names. In the copy, id is sorted right after hashCode (14)
    // and takes 15, so margeProduit moves from 15 to 16 and everything after it shifts by one:
    // updateAt from 28 to 29, urlMedia from 29 to 30.
    EXPECT_EQ(as<record::Opt<double>>(s.readProp(product, 15)), 12.5);
    EXPECT_EQ(as<record::Opt<std::int64_t>>(se.readProp(line, 15)), 42);
    EXPECT_TRUE(as<record::Opt<DateTime>>(s.readProp(product, 28))->isAtSameMomentAs(when));
    EXPECT_EQ(as<record::Opt<std::string>>(s.readProp(product, 29)), "m");
    EXPECT_TRUE(as<record::Opt<DateTime>>(se.readProp(line, 29))->isAtSameMomentAs(when));
    EXPECT_EQ(as<record::Opt<std::string>>(se.readProp(line, 30)), "m");
    // The collection has 30 properties, ids 0 to 29, so the copy's last id is unknown here.
    EXPECT_THROW(s.readProp(product, 30), objectdb::ObjectDbError);
  }
  {
    const Stored<Mesure, true> s;
    const Stored<MesureEmbedded, false> se;
    // The same shift moves valeur from 7 in the collection to 8 in the copy, where it is the last
    // property.
    EXPECT_EQ(as<record::Opt<double>>(se.readProp(se.write({.valeur = 1.5}), 8)), 1.5);
    EXPECT_THROW(s.readProp(s.write({.valeur = 1.5}), 8), objectdb::ObjectDbError);
    const Stored<DocumentLiee, true> d;
    const Stored<DocumentLieeEmbedded, false> de;
    EXPECT_EQ(as<record::Opt<std::string>>(de.readProp(de.write({.urlLink = "u"}), 8)), "u");
    EXPECT_THROW(d.readProp(d.write({.urlLink = "u"}), 8), objectdb::ObjectDbError);
  }
  {
    const Stored<Catalogue, true> s;
    EXPECT_EQ(as<record::Opt<bool>>(s.readProp(s.write({.isPublic = false}), 4)), false);
    const Stored<Tache, true> t;
    const Tache task = test::filled<Tache>();
    const auto lines = as<record::RefList<EquipementEmbedded>>(t.readProp(t.write(task), 13));
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ(test::storedDiff(*(*lines)[1], *(*task.equipements)[1]), "");
  }
  {
    // hashCode through the property read; the record reader never reads it.
    const Stored<Devis, true> s;
    auto bytes = s.write(Devis{.label = "q"});
    // The slot is patched after writing because the writer computes the hash from the record, so
    // neither of the two values tested here could be asked for through a field.
    test::putLe(bytes, s.slotOf("hashCode"), std::uint64_t(objectdb::kNullLong), 8);
    EXPECT_EQ(as<std::int64_t>(s.readProp(bytes, 9)), objectdb::kNullLong);
    test::putLe(bytes, s.slotOf("hashCode"), 12345, 8);
    EXPECT_EQ(as<std::int64_t>(s.readProp(bytes, 9)), 12345);
    EXPECT_EQ(s.read(bytes, 1).label, "q");
  }
}

TEST(GoodsCodecTest, NestedCopiesOfAQuote) {
  const Stored<Devis, true> s;
  Devis d = test::filled<Devis>();
  // Two catalogue entries with structure copies and three item lines with
  // supplier copies; an empty note stays at its place.
  d.catalogues->at(0)->structure->categoryServices = listOf<ModelCategoryEmbedded>({});
  d.equipements->push_back(
      std::make_shared<EquipementEmbedded>(test::filled<EquipementEmbedded>(9)));
  d.noteClient = texts({"", "b", ""});
  d.montantTotal.reset();
  // The quote's own id is passed as the key, since a collection record takes its id from there and
  // the comparison would otherwise report a difference.
  const Devis back = s.read(s.write(d), *d.id);
  EXPECT_EQ(test::storedDiff(d, back), "");
  ASSERT_EQ(back.equipements->size(), 3u);
  EXPECT_EQ(back.equipements->at(2)->fourniseurUserAccount->id,
            d.equipements->at(2)->fourniseurUserAccount->id);
  EXPECT_TRUE(back.catalogues->at(0)->structure->categoryServices->empty());
  EXPECT_EQ(*back.noteClient, (std::vector<std::string>{"", "b", ""}));
  EXPECT_FALSE(back.montantTotal);
}

TEST(GoodsCodecTest, TextsThatAreNotValidUtf8AreStoredWithReplacementCharacters) {
  const Stored<Facture, true> s;
  const std::string unpaired = "a\xED\xA0\x80z";  // a lone high surrogate, as UTF-8 would carry it
  const std::string replaced = "a\xEF\xBF\xBDz";
  Facture f;
  f.reference = unpaired;
  // The stray byte 0xFF becomes a three-byte replacement character, so the stored text is longer
  // than its input. In unpaired the three surrogate bytes turn into one replacement, also of three
  // bytes, and the length stays the same.
  f.client = std::make_shared<ClientEmbedded>(ClientEmbedded{.email = "\xFF" + unpaired});
  f.equipements = listOf<EquipementEmbedded>(
      {std::make_shared<EquipementEmbedded>(EquipementEmbedded{.name = "\xC3"})});
  const Facture back = s.read(s.write(f), 1);  // the write stays within its estimate
  EXPECT_EQ(back.reference, replaced);
  EXPECT_EQ(back.client->email, "\xEF\xBF\xBD" + replaced);
  EXPECT_EQ(back.equipements->at(0)->name, "\xEF\xBF\xBD");

  const Stored<Devis, true> sd;
  const Devis note = sd.read(sd.write(Devis{.noteClient = texts({unpaired})}), 1);
  EXPECT_EQ(note.noteClient->at(0), replaced);
}

// Every cut of a stored record reaches past its bytes somewhere: the read
// fails with a range error, whatever is nested where the cut falls.
template <class R>
void expectEveryCutIsARangeError() {
  const Stored<R, true> s;
  const auto bytes = s.write(test::filled<R>());
  // Cuts start at 0, the empty buffer, and end one byte short of the full record. Since filled
  // records carry nested values, cuts fall inside slots, lengths, texts and nested copies alike.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<std::byte> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    EXPECT_THROW(s.read(cut, 1), objectdb::RangeError) << R::kClassName << " cut at " << n;
  }
  // The uncut bytes must read without error; otherwise the loop would also pass for a record that
  // can never be read.
  EXPECT_NO_THROW(s.read(bytes, 1));
}

TEST(GoodsCodecTest, CutRecordsAreRangeErrors) {
  expectEveryCutIsARangeError<Facture>();
  expectEveryCutIsARangeError<Devis>();
  expectEveryCutIsARangeError<Tache>();
}

TEST(GoodsCodecTest, IdGetterAndAttach) {
  Depense d;
  // Without an id the getter returns the marker that asks the database to assign one; a set id, 4
  // below, is returned as it is.
  EXPECT_EQ(_depenseGetId(d), objectdb::kAutoIncrement);
  EXPECT_TRUE(_depenseGetLinks(d).empty());
  d.id = 4;
  EXPECT_EQ(_depenseGetId(d), 4);
  Facture f;
  EXPECT_EQ(_factureGetId(f), objectdb::kAutoIncrement);
}

}  // namespace
}  // namespace zelvora
