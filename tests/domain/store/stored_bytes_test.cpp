// The stored bytes of a table of records are pinned: files written by earlier
// versions must read back, and the hash kept in them must not move. Then the
// database's own reader (which skips the UTF-8 check of its own texts) gives
// back equal records, nested lists and non-ASCII texts included.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>
#include <vector>

#include "domain/store/devis_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/record_codec.h"
#include "domain/store/user_account_schema.h"
#include "domain/store/goods_store_fixture.h"
#include "platform/objectdb/collection.h"
#include "platform/objectdb/type_layout.h"

namespace zelvora {
namespace {

using Bytes = std::vector<std::byte>;

// Assigning must come first: the layout starts empty, so its static size covers the properties
// only once they have been placed.
objectdb::OffsetsTable storedBytesLayout(const std::vector<objectdb::PropertySchema>& properties,
                                         std::string_view name) {
  objectdb::TypeLayout layout;
  auto slots = layout.assign(properties, name);
  return objectdb::OffsetsTable(std::move(slots), layout.staticSize());
}

// The bytes the database writes for r under the schema's layout.
template <class R>
Bytes storedBytesOf(const R& r, const objectdb::CollectionSchema& schema) {
  using Codec = store::RecordCodec<R, true>;
  const objectdb::OffsetsTable table = storedBytesLayout(schema.properties, schema.name);
  // Nested objects have layouts of their own, filed by schema name, so the lines of an invoice
  // need a table besides the invoice's.
  objectdb::EmbeddedOffsets embedded;
  for (const auto& e : schema.embeddedSchemas)
    embedded.set(e.name, storedBytesLayout(e.properties, e.name));
  // The estimate can exceed what is written. The buffer starts zeroed and is cut to the writer's
  // length below, so that spare room reaches neither the length nor the digest.
  Bytes buffer(static_cast<std::size_t>(Codec::estimateSize(r, table, embedded)));
  objectdb::RecordWriter w(buffer.data(), buffer.size(), table.staticSize());
  Codec::serialize(r, w, table, embedded);
  buffer.resize(w.length());
  return buffer;
}

// An empty vector gives a list that is present without elements, which is not the same as a null
// list.
template <class T>
record::RefList<T> storedBytesList(std::vector<std::shared_ptr<T>> v) {
  return std::make_shared<std::vector<std::shared_ptr<T>>>(std::move(v));
}

// Fixed and in UTC, so that the pinned bytes depend neither on the clock nor on the machine's
// zone.
const DateTime kStoredBytesAt = DateTime::utc(2024, 3, 5, 9, 7, 12, 345);

// Every value follows from i alone, which keeps the digest stable. For i = 3 the id ends in 003,
// the bar code is 6001234100003, the quantities are 4 and 77, and the price is 13250.
EquipementEmbedded storedBytesLine(int i) {
  EquipementEmbedded e;
  e.id = 1712345100000 + i;
  e.codeBar = "6001234" + std::to_string(100000 + i);
  e.structureId = 1712345000000;
  e.fourniseurUserAccount = std::make_shared<FourniseurEmbedded>(
      FourniseurEmbedded{.id = 1712345200000, .nom = "Sahel Distribution", .adresse = "Rue 10, Dakar"});
  e.name = "Article n\xC2\xB0" + std::to_string(i) + " \xE2\x80\x94 tissu wax \xF0\x9F\x91\x97";
  e.qteSelectionne = 1 + i % 4;
  e.qteRestante = 80 - i;
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the c and e
  // would be read as part of \xA8.
  e.unite = "pi\xC3\xA8" "ce";
  e.prix = 12500.0 + i * 250;
  e.equipementType = EquipementType::PRODUIT;
  e.createAt = kStoredBytesAt;
  return e;
}

Facture storedBytesInvoice(int lines) {
  Facture f;
  f.id = 1712345300000;
  f.structureId = 1712345000000;
  f.reference = "FAC-2024-000317";
  f.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 1712345678901, .nomComplet = "Awa Diall\xC3\xB6", .clientType = ClientType::ENTREPRISE});
  f.montantTotal = 310000;
  f.montantTotalHt = 262711.86;
  // Negative zero equals 0.0 under ==, but its sign bit differs, so only a check on the bytes
  // notices if it is lost.
  f.resteApayer = -0.0;
  f.factureStatus = FactureStatus::AVANCES;
  f.equipements = storedBytesList<EquipementEmbedded>({});
  for (int i = 0; i < lines; ++i)
    f.equipements->push_back(std::make_shared<EquipementEmbedded>(storedBytesLine(i)));
  // Keep it last: the database test below replaces the back of this list. With 20 lines the list
  // holds 21 elements.
  f.equipements->push_back(nullptr);  // a null element
  f.payementHistorie = storedBytesList<PayementHistorieEmbedded>({std::make_shared<PayementHistorieEmbedded>(
      PayementHistorieEmbedded{.montantPaye = 150000, .payedAt = kStoredBytesAt})});
  f.createAt = kStoredBytesAt;
  f.updateAt = kStoredBytesAt;
  return f;
}

Devis storedBytesQuote() {
  Devis d;
  d.id = 1712345500000;
  d.label = "Robe de c\xC3\xA9r\xC3\xA9monie";
  // The empty text in the middle must keep its place between its neighbours, and the last one is
  // made of three-byte sequences.
  d.noteClient = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"Livraison avant le 20", "", "\xE6\x9D\xB1\xE4\xBA\xAC"});
  d.devisStatus = DevisStatus::NON_SIGNE;
  d.mesures = storedBytesList<MesureEmbedded>(
      {std::make_shared<MesureEmbedded>(MesureEmbedded{.titre = "Tour de taille", .valeur = 92.5})});
  d.createAt = kStoredBytesAt;
  return d;
}

UserAccount storedBytesAccount() {
  // Malformed texts are stored sanitised.
  return UserAccount{.id = 7,
                     .firstName = "a\xED\xA0\x80z",
                     .lastName = "\xED\xA0\xBD\xED\xB8\x80",
                     .password = std::string("x\xFF", 2)};
}

struct StoredBytesCase {
  const char* what;
  Bytes bytes;
  std::size_t length;
  std::uint64_t digest;  // XXH3-64 of the bytes
};

// The digests belong to the exact fixture values above, so editing any stored text or number there
// changes them as surely as a change of format does.
TEST(StoredBytes, AreThoseOfEarlierVersions) {
  const StoredBytesCase cases[] = {
      {"invoice of 20 lines", storedBytesOf(storedBytesInvoice(20), FactureSchema()), 7677,
       0x8871FE5DCFF1B6B2ULL},
      {"empty invoice", storedBytesOf(Facture{.id = 1}, FactureSchema()), 187, 0xD9A19BC50A94C3CBULL},
      {"quote with a text list", storedBytesOf(storedBytesQuote(), DevisSchema()), 278,
       0xF194F92D816CF134ULL},
      {"account with malformed texts", storedBytesOf(storedBytesAccount(), UserAccountSchema()), 136,
       0x87A5B50B5510E63BULL},
  };
  for (const StoredBytesCase& c : cases) {
    // Hashes the actual size, not the pinned one, so a wrong length cannot read past the buffer,
    // and both mismatches are reported.
    const std::uint64_t digest = XXH3_64bits(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.bytes.size(), c.length) << c.what;
    EXPECT_EQ(digest, c.digest) << c.what;
  }
}

class StoredBytesDb : public test::GoodsStoreTest {};

TEST_F(StoredBytesDb, ReadBackEqualThroughTheDatabase) {
  Facture f = put(storedBytesInvoice(20));
  Devis d = put(storedBytesQuote());
  const auto invoice = db_->collection<Facture>().get(*f.id);
  ASSERT_TRUE(invoice);
  // The null element reads back as an empty line, as before.
  f.equipements->back() = std::make_shared<EquipementEmbedded>();
  // JSON compares contents; the shared pointers inside the two records point to different objects.
  EXPECT_EQ(record::toJson(*invoice), record::toJson(f));
  const auto quote = db_->collection<Devis>().query().findAll();
  // Stops the test here on a wrong count, since quote[0] is read next.
  ASSERT_EQ(quote.size(), 1u);
  EXPECT_EQ(record::toJson(quote[0]), record::toJson(d));
}

}  // namespace
}  // namespace zelvora
