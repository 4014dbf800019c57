/*
 * Checks how RecordCodec turns records into bytes and back, from property numbering and size
 * estimates to damaged and shortened input. Each test derives a layout from a schema, estimates
 * the size, serializes into a buffer of that size, cuts it to the length used and decodes it
 * again. The same layout has to serve both directions, because the bytes are found through its
 * offsets. Types that contain other records also need the layouts of their embedded types. The
 * last part decodes many records while an arena is current and compares them with heap-decoded
 * ones after the arena is gone.
 */
#include "domain/store/record_codec.h"

#include <gtest/gtest.h>

#include <thread>

#include "domain/models/client.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/tache.h"
#include "domain/store/client_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "domain/store/tache_schema.h"
#include "platform/objectdb/decode_arena.h"
#include "platform/objectdb/type_layout.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using objectdb::EmbeddedOffsets;
using objectdb::OffsetsTable;
using objectdb::RecordReader;
using objectdb::RecordWriter;

OffsetsTable layoutOf(const std::vector<objectdb::PropertySchema>& properties, std::string_view name) {
  objectdb::TypeLayout layout;
  // The slots must be assigned before staticSize() is read, since the size results from that
  // assignment.
  auto slots = layout.assign(properties, name);
  return OffsetsTable(std::move(slots), layout.staticSize());
}

// Holds the layout for one record type and uses it for both writing and reading. The embedded
// table stays empty, so this suits types with no embedded records; CollectionLayouts fills that
// table for the others.
template <class R, bool IsCollection>
struct Stored {
  using Codec = store::RecordCodec<R, IsCollection>;
  OffsetsTable table = layoutOf(store::propertySchemas<R, IsCollection>(), R::kClassName);
  EmbeddedOffsets embedded;

  std::vector<std::byte> write(const R& r) {
    // The estimate sets the buffer's size before anything is written, so it must be at least as
    // large as the final record. It is usually larger, which is why the buffer is cut to
    // w.length() afterwards.
    std::vector<std::byte> buffer(static_cast<std::size_t>(Codec::estimateSize(r, table, embedded)));
    RecordWriter w(buffer.data(), buffer.size(), table.staticSize());
    Codec::serialize(r, w, table, embedded);
    buffer.resize(w.length());
    return buffer;
  }
  // The id matters only for collection records, where it is the key. An embedded record reads its
  // id from the bytes, so the default of 0 does not reach it.
  R read(const std::vector<std::byte>& bytes, std::int64_t id = 0) {
    return Codec::deserialize(id, RecordReader(bytes.data(), bytes.size()), table, embedded);
  }
};

TEST(RecordCodecTest, PropertiesAreNumberedByName) {
  const auto client = store::propertySchemas<Client, true>();
  const std::vector<std::string> clientNames{"apiObjetId", "clientType", "createAt", "deleteAt",
                                             "email", "hashCode", "nomComplet", "structureId",
                                             "telephone", "updateAt"};
  ASSERT_EQ(client.size(), clientNames.size());
  for (std::size_t i = 0; i < client.size(); ++i) EXPECT_EQ(client[i].name, clientNames[i]);
  // An enumeration is stored as text under its constant's name, with the permitted names listed in
  // the schema.
  EXPECT_EQ(client[1].type, objectdb::StoredType::String);
  EXPECT_EQ(client[1].enumValues, (std::vector<std::string>{"REVENDEUR", "PARTICULIER", "ENTREPRISE"}));
  EXPECT_EQ(client[5].type, objectdb::StoredType::Long);

  // The embedded form has id as an extra property. Sorted by name it takes position 6 and moves
  // later ones up by one, so updateAt is 10 here but 9 in Client. Property ids cannot be shared
  // between the two forms.
  const auto embedded = store::propertySchemas<ClientEmbedded, false>();
  ASSERT_EQ(embedded.size(), 11u);
  EXPECT_EQ(embedded[6].name, "id");
  EXPECT_EQ(embedded[10].name, "updateAt");

  EXPECT_EQ(store::collectionSchema<Client>().id, 1578245643436550370);
  EXPECT_EQ(store::embeddedSchema<ClientEmbedded>().id, -6535196257179266244);
}

TEST(RecordCodecTest, ClientSizeFigures) {
  Stored<Client, true> s;
  Client c;
  c.apiObjetId = std::string(40, 'a');
  c.clientType = ClientType::PARTICULIER;
  c.nomComplet = "Awa";
  c.telephone = "771234567";
  const auto bytes = s.write(c);
  using Codec = store::RecordCodec<Client, true>;
  // Each text is estimated at 3 + 3 * length: 123 for the 40 letters, 36 for PARTICULIER, 12 for
  // Awa and 30 for the telephone, 201 in all.
  EXPECT_EQ(Codec::estimateSize(c, s.table, s.embedded), s.table.staticSize() + 201);
  // The written form takes 3 bytes for the length and one for each ASCII letter: 43 + 14 + 6 + 12
  // = 75.
  EXPECT_EQ(bytes.size(), s.table.staticSize() + 75u);
}

TEST(RecordCodecTest, SchemasOfClientsAndSuppliers) {
  EXPECT_EQ(ClientSchema().id, 1578245643436550370);
  ASSERT_EQ(ClientSchema().indexes.size(), 1u);
  // PresenceStore expects this same id for its own structureId index, so the id does not vary with
  // the collection.
  EXPECT_EQ(ClientSchema().indexes[0].id(), 6204730021891567339);
  EXPECT_TRUE(ClientSchema().embeddedSchemas.empty());
  EXPECT_EQ(FourniseurSchema().id, -7306413495210741411);
  EXPECT_EQ(FourniseurEmbeddedSchema().id, -5108028865473114712);
  EXPECT_EQ(FourniseurEmbeddedSchema().properties.size(), 11u);

  Stored<Fourniseur, true> s;
  const Fourniseur f{.phone = "771234567", .nom = "0123456789"};
  // The 9-digit phone counts 3 + 27 and the 10-digit nom 3 + 30, giving 63.
  EXPECT_EQ(_fourniseurEstimateSize(f, s.table, s.embedded), s.table.staticSize() + 63);
  Stored<FourniseurEmbedded, false> se;
  // Copying through the map carries phone and nom over to the embedded type, so the variable part
  // is estimated the same while the static sizes come from different layouts.
  const auto copy = record::fromMap<FourniseurEmbedded>(record::toMap(f));
  EXPECT_EQ(_fourniseurEmbeddedEstimateSize(copy, se.table, se.embedded), se.table.staticSize() + 63);
  // No id was set on f, and the getter reports that as kAutoIncrement instead of null.
  EXPECT_EQ(_fourniseurGetId(f), objectdb::kAutoIncrement);
}

TEST(RecordCodecTest, RoundTripUnderTwoZones) {
  for (const char* zone : {"UTC", "Asia/Tokyo"}) {
    test::ScopedTz tz(zone);
    Stored<Client, true> s;
    Client c;
    c.id = 99;  // the key, not a property
    c.email = "";
    c.clientType = ClientType::ENTREPRISE;
    c.createAt = DateTime::utc(2024, 3, 5, 9, 7, 0, 0, 5);
    // The key passed in wins: the record was written with id 99 and comes back as 42.
    const Client back = s.read(s.write(c), 42);
    EXPECT_EQ(back.id, 42);
    EXPECT_EQ(back.email, "");  // empty is not null
    EXPECT_FALSE(back.nomComplet);
    EXPECT_EQ(back.clientType, ClientType::ENTREPRISE);
    EXPECT_FALSE(back.createAt->isUtc());  // read back in local time
    EXPECT_TRUE(back.createAt->isAtSameMomentAs(*c.createAt));
  }
}

TEST(RecordCodecTest, EmbeddedIdIsAProperty) {
  Stored<ClientEmbedded, false> s;
  ClientEmbedded e;
  e.id = 7;
  EXPECT_EQ(s.read(s.write(e)).id, 7);
  EXPECT_FALSE(s.read(s.write(ClientEmbedded{})).id);
  // With every property null nothing follows the static section, so the record is exactly that
  // long.
  EXPECT_EQ(s.write(ClientEmbedded{}).size(), s.table.staticSize());
}

TEST(RecordCodecTest, DeserializePropAndUnknownIds) {
  Stored<ClientEmbedded, false> s;
  ClientEmbedded e;
  e.updateAt = DateTime::utc(2024, 1, 1);
  const auto bytes = s.write(e);
  const RecordReader rd(bytes.data(), bytes.size());
  using Codec = store::RecordCodec<ClientEmbedded, false>;
  // The caller supplies both the property id and its slot. The result is a std::any holding the
  // property's optional type, and any_cast throws unless the type named matches exactly.
  const auto v = Codec::deserializeProp(rd, 10, s.table[10], s.embedded);
  EXPECT_TRUE(std::any_cast<record::Opt<DateTime>>(v)->isAtSameMomentAs(*e.updateAt));
  // hashCode is property 5 and is held as a plain int64, not as an Opt.
  EXPECT_EQ(std::any_cast<std::int64_t>(Codec::deserializeProp(rd, 5, s.table[5], s.embedded)),
            record::hashCode(e));
  // Valid ids run from 0 to 10, so these two lie just outside either end. The message is compared
  // as well, which is why a try block is used instead of EXPECT_THROW.
  for (int bad : {-1, 11}) {
    try {
      Codec::deserializeProp(rd, bad, 0, s.embedded);
      ADD_FAILURE() << bad;
    } catch (const objectdb::ObjectDbError& err) {
      EXPECT_EQ(std::string(err.what()), "Unknown property with id " + std::to_string(bad));
    }
  }
  using ClientCodec = store::RecordCodec<Client, true>;
  // Id 10 is updateAt in ClientEmbedded, but Client has only ten properties, 0 to 9, so the same
  // id must be rejected here.
  EXPECT_THROW(ClientCodec::deserializeProp(rd, 10, 0, s.embedded), objectdb::ObjectDbError);
}

TEST(RecordCodecTest, UnknownEnumNameReadsAsNull) {
  // A Client stored with a clientType name that is none of the constants.
  Stored<Client, true> s;
  Client c;
  c.clientType = ClientType::REVENDEUR;
  auto bytes = s.write(c);
  const std::uint32_t slot = s.table[1];
  // The slot holds the text's offset, low byte first. Two bytes are enough to find it here because
  // the record is far shorter than 65536 bytes.
  const auto offset = static_cast<std::size_t>(std::to_integer<int>(bytes[slot])) |
                      static_cast<std::size_t>(std::to_integer<int>(bytes[slot + 1])) << 8;
  // The text starts with a 3-byte length, so offset + 3 is its first letter. REVENDEUR becomes
  // XEVENDEUR: the length still fits, and only the name is unknown.
  bytes[offset + 3] = std::byte{'X'};
  EXPECT_FALSE(s.read(bytes).clientType);
}

// An invoice read back as the database reads its own bytes (bounds checked,
// texts taken as stored), then each shorter prefix of its bytes: every one is
// refused, none read past its end.
TEST(RecordCodecTest, OwnBytesReadBackWholeAndRefuseEveryTruncation) {
  using Codec = store::RecordCodec<Facture, true>;
  const objectdb::CollectionSchema schema = FactureSchema();
  const OffsetsTable table = layoutOf(schema.properties, schema.name);
  EmbeddedOffsets embedded;
  // Facture contains other records, so each embedded type's layout is registered under its name
  // before the estimate, the writer or the reader can look it up.
  for (const auto& e : schema.embeddedSchemas) embedded.set(e.name, layoutOf(e.properties, e.name));

  Facture f;
  f.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";  // longer than a short text
  f.reference = "FAC-\xc3\xa9t\xc3\xa9";
  f.structureId = 1003;
  f.montantTotal = 12.5;
  f.factureStatus = FactureStatus::PAYE;
  f.createAt = DateTime::fromMicrosecondsSinceEpoch(1700000000123456);
  f.client = std::make_shared<ClientEmbedded>(ClientEmbedded{.id = 5, .nomComplet = "Ngo\xc3\xa9"});
  // The three items differ on purpose: one with numbers and a short name, one with everything
  // null, and one whose name of 300 letters needs more than a single length byte.
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  f.equipements->push_back(std::make_shared<EquipementEmbedded>(
      EquipementEmbedded{.id = 70, .name = "Article 1", .qteSelectionne = 2, .prix = 3.5}));
  f.equipements->push_back(std::make_shared<EquipementEmbedded>());
  f.equipements->push_back(std::make_shared<EquipementEmbedded>(
      EquipementEmbedded{.name = std::string(300, 'x'), .availableOnWeb = true}));

  std::vector<std::byte> bytes(static_cast<std::size_t>(Codec::estimateSize(f, table, embedded)));
  RecordWriter w(bytes.data(), bytes.size(), table.staticSize());
  Codec::serialize(f, w, table, embedded);
  bytes.resize(w.length());

  // The id is set after writing because it is not part of the bytes. Both decodes are given 7, and
  // the JSON comparison needs the original to carry it too.
  f.id = 7;
  const Facture back = Codec::deserialize(7, RecordReader::ownBytes(bytes), table, embedded);
  // JSON compares the contents of client and equipements, which the record holds through pointers.
  EXPECT_EQ(record::toJson(back), record::toJson(f));
  Facture into;
  Codec::deserializeInto(into, 7, RecordReader::ownBytes(bytes), table, embedded);
  EXPECT_EQ(record::toJson(into), record::toJson(f));

  // The loop stops one short of the full size, since the complete record decodes without error. It
  // starts at 0, so empty input must throw RangeError too.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    const std::span<const std::byte> prefix(bytes.data(), n);
    EXPECT_THROW(Codec::deserialize(7, RecordReader::ownBytes(prefix), table, embedded),
                 objectdb::RangeError);
  }
}


// A collection's layouts as the database gives them, embedded types included.
struct CollectionLayouts {
  explicit CollectionLayouts(const objectdb::CollectionSchema& schema)
      : table(layoutOf(schema.properties, schema.name)) {
    for (const auto& e : schema.embeddedSchemas) embedded.set(e.name, layoutOf(e.properties, e.name));
  }
  template <class R>
  std::vector<std::byte> write(const R& r) const {
    using Codec = store::RecordCodec<R, true>;
    std::vector<std::byte> bytes(static_cast<std::size_t>(Codec::estimateSize(r, table, embedded)));
    RecordWriter w(bytes.data(), bytes.size(), table.staticSize());
    Codec::serialize(r, w, table, embedded);
    bytes.resize(w.length());
    return bytes;
  }
  OffsetsTable table;
  EmbeddedOffsets embedded;
};

// Records whose embedded objects and lists were taken from a query's arena
// read the same as records decoded on the heap, and stay whole once the arena
// is gone, when copied, and when released on another thread.
template <class R>
void expectArenaDecodeEqualsHeap(const CollectionLayouts& l, std::vector<R> records) {
  using Codec = store::RecordCodec<R, true>;
  std::vector<std::vector<std::byte>> bytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Ids are position + 1, which lets a decoded record be matched with its source after the
    // shuffling below.
    records[i].id = std::int64_t(i + 1);
    bytes.push_back(l.write(records[i]));
  }
  // Declared outside the block so that the records outlive the arena they were decoded with.
  std::vector<R> fromArena;
  {
    objectdb::DecodeArena arena;
    // Makes the arena current for this block. It is declared after the arena and so ends before
    // it, leaving no current pointer to a destroyed arena.
    const objectdb::DecodeArena::Scope scope(&arena);
    // Enough rounds that the objects fill several of the arena's blocks.
    for (int round = 0; round < 30; ++round) {
      for (std::size_t i = 0; i < records.size(); ++i) {
        R& r = fromArena.emplace_back();
        Codec::deserializeInto(r, std::int64_t(i + 1), RecordReader::ownBytes(bytes[i]), l.table,
                               l.embedded);
      }
    }
  }
  // The comparison decodes below must use the heap, so no arena may still be current.
  ASSERT_EQ(objectdb::DecodeArena::current(), nullptr);
  // Half the records released on another thread, out of order.
  std::vector<R> kept, handed;
  // Indices go in threes to alternate lists: 0 to 2 are kept, 3 to 5 handed over, and so on. Three
  // records over 30 rounds give 90, split 45 and 45. With two records the groups straddle rounds,
  // so both lists still get both kinds.
  for (std::size_t i = 0; i < fromArena.size(); ++i) {
    ((i / 3) % 2 ? handed : kept).push_back(std::move(fromArena[i]));
  }
  fromArena.clear();
  // The vector is moved into the lambda, which is mutable so that it can clear it; the records'
  // last references are dropped on that thread. Joining at once means the release is complete
  // before the kept records are read.
  std::thread([moved = std::move(handed)]() mutable { moved.clear(); }).join();
  ASSERT_FALSE(kept.empty());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // The original is reset after the copy is taken, so the copy alone must keep the shared
    // objects alive.
    const R copy = kept[k];
    kept[k] = R{};
    const std::size_t i = std::size_t(*copy.id - 1);
    SCOPED_TRACE(i);
    const R heap = Codec::deserialize(*copy.id, RecordReader::ownBytes(bytes[i]), l.table, l.embedded);
    EXPECT_EQ(record::toJson(copy), record::toJson(heap));
    EXPECT_EQ(record::toJson(copy), record::toJson(records[i]));
  }
}

TEST(RecordCodecTest, RecordsDecodedIntoAnArenaEqualHeapDecodedOnes) {
  Facture full;
  full.apiObjetId = "aZ3kLm9QpR2sT4uV6wX8yB0cD1eF5gH7iJ9kL1mN";
  full.reference = "FAC-\xc3\xa9t\xc3\xa9 \xe2\x82\xac";
  full.structureId = 1003;
  full.montantTotal = 12.5;
  full.factureStatus = FactureStatus::PAYE;
  full.createAt = DateTime::fromMicrosecondsSinceEpoch(1700000000123456);
  full.client = std::make_shared<ClientEmbedded>(
      ClientEmbedded{.id = 5, .nomComplet = std::string(40, 'n') + "\xc3\xa9"});
  full.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  full.equipements->push_back(std::make_shared<EquipementEmbedded>(
      EquipementEmbedded{.id = 70, .name = "Article 1", .qteSelectionne = 2, .prix = 3.5}));
  full.equipements->push_back(std::make_shared<EquipementEmbedded>());
  // An embedded record inside an embedded record, so decoding goes two levels deep within a list.
  full.equipements->push_back(std::make_shared<EquipementEmbedded>(EquipementEmbedded{
      .fourniseurUserAccount = std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.id = 9}),
      .name = std::string(300, 'x'),
      .availableOnWeb = true}));
  Facture bare;  // no client, no lists
  bare.structureId = 1;
  // Lists that are present but empty must stay distinct from the missing ones in bare.
  Facture emptyLists;
  emptyLists.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  emptyLists.documentLiee = std::make_shared<std::vector<std::shared_ptr<DocumentLieeEmbedded>>>();
  expectArenaDecodeEqualsHeap(CollectionLayouts(FactureSchema()),
                              std::vector<Facture>{full, bare, emptyLists});

  // Covers lists of plain texts, including an empty text, accented letters and a long one, next to
  // a list of records shared with the invoice above.
  Tache withTexts;
  withTexts.label = "T\xc3\xa2" "che";
  withTexts.noteClient = std::make_shared<std::vector<std::string>>(
      std::vector<std::string>{"", "\xc3\xa9t\xc3\xa9", std::string(200, 'a')});
  withTexts.urlsImagesProduitFini = std::make_shared<std::vector<std::string>>();
  withTexts.equipements = full.equipements;
  withTexts.mesures = std::make_shared<std::vector<std::shared_ptr<MesureEmbedded>>>();
  Tache none;
  expectArenaDecodeEqualsHeap(CollectionLayouts(TacheSchema()), std::vector<Tache>{withTexts, none});
}

}  // namespace
}  // namespace zelvora
