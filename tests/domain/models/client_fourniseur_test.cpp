/*
 * Checks client and supplier records, and the embedded twin of each, against the generic record
 * functions for JSON, maps, text and partial copies. Reading JSON fills in a default client type
 * and refuses unknown names, while the map form passes on just what it holds. An embedded copy is
 * made by writing one type to a map and reading the other from it, so the twins have to agree on
 * their keys and hash.
 */
#include <gtest/gtest.h>

#include "domain/models/client.h"
#include "domain/models/fourniseur.h"
#include "support/tz.h"
#include "support/json_keys.h"

namespace zelvora {
namespace {

using test::keysOf;

// Fills six of the ten fields and leaves email, telephone, updateAt and deleteAt empty, so the
// text and copy tests meet both set and null values.
Client sampleClient() {
  Client c;
  c.id = 11;
  c.apiObjetId = "acc";
  c.structureId = 3;
  c.nomComplet = "Awa Diallo";
  c.clientType = ClientType::ENTREPRISE;
  c.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  return c;
}

// A missing, null or empty type reads as PARTICULIER. Any other text must match a constant
// exactly: "entreprise" fails on case, and "PRODUIT" belongs to EquipementType.
TEST(ClientTest, ClientTypeReading) {
  const struct {
    Json value;
    bool present;
    std::optional<ClientType> expected;  // nullopt: unreadable
  } cases[] = {
      {nullptr, false, ClientType::PARTICULIER},
      {nullptr, true, ClientType::PARTICULIER},
      {"", true, ClientType::PARTICULIER},
      {"ENTREPRISE", true, ClientType::ENTREPRISE},
      {"entreprise", true, std::nullopt},
      {"PRODUIT", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    Json j = {{"id", 1}};
    // Leaves the key out when present is false, which separates a missing key from an explicit
    // null.
    if (c.present) j["clientType"] = c.value;
    if (c.expected) {
      EXPECT_EQ(record::fromJson<Client>(j)->clientType, c.expected);
      EXPECT_EQ(record::fromJson<ClientEmbedded>(j)->clientType, c.expected);
    } else {
      EXPECT_THROW(record::fromJson<Client>(j), record::RecordReadError);
    }
  }
}

// The comparison is on ordered lists, so moving a field in a record breaks it. Clients end with
// createAt, updateAt, deleteAt, whereas suppliers put deleteAt first.
TEST(ClientTest, KeyOrderOfEachTwin) {
  const std::vector<std::string> clientKeys{"id",        "apiObjetId", "structureId", "nomComplet",
                                            "email",     "telephone",  "clientType",  "createAt",
                                            "updateAt",  "deleteAt"};
  const std::vector<std::string> supplierKeys{"id",  "apiObjetId", "phone",        "structureId",
                                              "nom", "adresse",    "profileImage", "deleteAt",
                                              "createAt", "updateAt"};
  EXPECT_EQ(keysOf(record::toJson(Client{})), clientKeys);
  EXPECT_EQ(keysOf(record::toJson(ClientEmbedded{})), clientKeys);
  EXPECT_EQ(keysOf(record::toJson(Fourniseur{})), supplierKeys);
  EXPECT_EQ(keysOf(record::toJson(FourniseurEmbedded{})), supplierKeys);
}

TEST(ClientTest, EmbeddedCopyThroughTheMapForm) {
  const Client client = sampleClient();
  const auto copy = record::fromMap<ClientEmbedded>(record::toMap(client));
  EXPECT_EQ(copy.id, client.id);
  EXPECT_EQ(copy.nomComplet, client.nomComplet);
  EXPECT_EQ(copy.createAt, client.createAt);
  EXPECT_EQ(record::hashCode(copy), record::hashCode(client));
  EXPECT_TRUE(copy == record::fromMap<ClientEmbedded>(record::toMap(client)));
  // Back to a client and to a copy again: the same ten values.
  const Client rebuilt = record::fromMap<Client>(record::toMap(copy));
  EXPECT_TRUE(rebuilt == client);
  EXPECT_TRUE(record::fromMap<ClientEmbedded>(record::toMap(rebuilt)) == copy);

  // The same gap in JSON would read as PARTICULIER; here the type stays empty.
  record::RecordMap noType = record::toMap(client);
  noType.remove("clientType");
  EXPECT_FALSE(record::fromMap<Client>(noType).clientType);  // no default through the map
}

TEST(ClientTest, TextForms) {
  test::ScopedTz tz("UTC");
  EXPECT_EQ(record::toString(sampleClient()),
            "Client{ id: 11, apiObjetId: acc, structureId: 3, nomComplet: Awa Diallo, email: null, "
            "telephone: null, clientType: ClientType.ENTREPRISE, "
            "createAt: 2024-03-05 09:07:00.000Z, updateAt: null, deleteAt: null,}");
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // text has this prefix.
  EXPECT_EQ(record::toString(FourniseurEmbedded{}).rfind("FourniseurEmbedded{ id: null,", 0), 0u);
  EXPECT_EQ(record::toString(Fourniseur{}).rfind("Fourniseur{ id: null,", 0), 0u);
}

TEST(ClientTest, CopyWithStructureAndCreation) {
  const Client c = sampleClient();
  EXPECT_TRUE(record::copyWith(c) == c);
  // Fields that are not named in a with argument keep their value, here createAt.
  const Client moved = record::copyWith(c, record::with<&Client::structureId>(9));
  EXPECT_EQ(moved.structureId, 9);
  EXPECT_EQ(moved.createAt, c.createAt);
  const DateTime now = DateTime::local(2025, 1, 2, 3, 4);
  const Fourniseur f = record::copyWith(Fourniseur{.id = 1, .nom = "Sow"},
                                        record::with<&Fourniseur::structureId>(2),
                                        record::with<&Fourniseur::createAt>(now));
  EXPECT_EQ(f.structureId, 2);
  EXPECT_EQ(f.createAt, now);
  EXPECT_EQ(f.nom, "Sow");
}

TEST(ClientTest, JsonRoundTripUnderTwoZones) {
  // The same local time is a different moment in each zone: 08:00 on 1 June in Auckland is 20:00
  // UTC on 31 May. The written form must bring back that moment in both.
  for (const char* zone : {"UTC", "Pacific/Auckland"}) {
    test::ScopedTz tz(zone);
    const Fourniseur f{.id = 5, .phone = "+221770000000", .nom = "Sow",
                       .updateAt = DateTime::local(2024, 6, 1, 8)};
    const Fourniseur back = *record::fromJson<Fourniseur>(record::toJson(f));
    EXPECT_EQ(back.phone, f.phone);
    EXPECT_TRUE(back.updateAt->isAtSameMomentAs(*f.updateAt)) << zone;
  }
}

}  // namespace
}  // namespace zelvora
