/*
 * Checks invoices from reading through building a sale to partial copies. A read invoice has its
 * three lists and default statuses even when the JSON lacks them, and a wrong value at any tested
 * depth makes it unreadable. For a sale, the client, seller and items are copied into embedded
 * records through the map form, which leaves out the seller's credentials. A depositaire is enough
 * to make an invoice count as a cash receipt.
 */
#include "domain/models/facture.h"

#include <gtest/gtest.h>

#include "domain/models/user_account.h"
#include "support/tz.h"

namespace zelvora {
namespace {

TEST(FactureTest, ListsStatusAndParties) {
  // Missing lists come back empty, the two enumerations take their defaults, and a null client
  // stays without a record.
  const Facture empty = *record::fromJson<Facture>(Json{{"id", 1}, {"client", nullptr}});
  EXPECT_TRUE(empty.payementHistorie && empty.payementHistorie->empty());
  EXPECT_TRUE(empty.equipements && empty.equipements->empty());
  EXPECT_TRUE(empty.documentLiee && empty.documentLiee->empty());
  EXPECT_FALSE(empty.client);
  EXPECT_EQ(empty.factureStatus, FactureStatus::NON_PAYE);
  EXPECT_EQ(empty.payementType, PayementType::ESPECE);
  EXPECT_FALSE(empty.isCashReceipt());

  const Json written = record::toJson(empty);
  // Built in code, so its lists were never created. It writes null where the invoice that was read
  // writes [], and code that handles both must accept either form.
  const Json codeWritten = record::toJson(Facture{.id = 1});
  for (const char* key : {"documentLiee", "equipements", "payementHistorie"}) {
    EXPECT_EQ(written[key], Json::array()) << key;
    EXPECT_EQ(codeWritten[key], nullptr) << key;
  }
  EXPECT_EQ(written.size(), 30u);

  for (const Json& status : {Json(""), Json(nullptr)}) {
    EXPECT_EQ(record::fromJson<Facture>(Json{{"factureStatus", status}})->factureStatus,
              FactureStatus::NON_PAYE);
  }

  // Statuses and the depositaire are given this time. The first payment is null, to check how a
  // gap in the history is read.
  const Facture receipt = *record::fromJson<Facture>(Json{
      {"factureStatus", "AVANCES"},
      {"payementType", "MOBILE"},
      {"depositaire", {{"id", 3}, {"role", "COMPTABLE"}}},
      {"recetteDescription", "Caisse du soir"},
      {"payementHistorie", Json::array({nullptr, {{"montantPaye", 500.0}}})},
  });
  EXPECT_TRUE(receipt.isCashReceipt());
  EXPECT_EQ(receipt.factureStatus, FactureStatus::AVANCES);
  EXPECT_EQ(receipt.payementType, PayementType::MOBILE);
  ASSERT_EQ(receipt.payementHistorie->size(), 2u);
  // The null payment is kept as an empty record, so the real one stays at index 1.
  EXPECT_TRUE(*(*receipt.payementHistorie)[0] == PayementHistorieEmbedded{});
  EXPECT_EQ((*receipt.payementHistorie)[1]->montantPaye, 500.0);
}

TEST(FactureTest, WrongValuesMakeTheInvoiceUnreadable) {
  // Covers wrong types, labels used as names, and errors nested in lists or parties. A document
  // list must be an array even for one document, a quantity of 1.5 is not whole, and VENDEUR is
  // not a UserRole constant.
  const struct {
    const char* key;
    Json value;
  } cases[] = {
      {"montantTotal", "1500.0"},
      {"factureStatus", "Facture payée"},
      {"factureStatus", 1},
      {"payementType", "CARTE"},
      {"payementHistorie", Json::array({5})},
      {"payementHistorie", Json::array({{{"payedAt", true}}})},
      {"payementHistorie", Json::array({{{"montantRestant", "0"}}})},
      {"equipements", Json::array({{{"qteSelectionne", 1.5}}})},
      {"documentLiee", {{"urlLink", "a.png"}}},
      {"vendeur", {{"id", 2}, {"role", "VENDEUR"}}},
      {"client", {{"nomComplet", 7}}},
      {"dateDeLivraison", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    EXPECT_THROW(record::fromJson<Facture>(Json{{c.key, c.value}}), record::RecordReadError);
  }
}

TEST(FactureTest, SaleWithCopiesMadeThroughTheMapForm) {
  test::ScopedTz tz("Africa/Douala");
  // The credentials are set here so that the later checks can show they do not reach the embedded
  // copy.
  UserAccount seller{.id = 7,
                     .structureId = 2,
                     .firstName = "Ada",
                     .role = UserRole::EMPLOYER,
                     .password = "secret",
                     .accessToken = "tok",
                     .refreshToken = "ref"};
  seller.structureListIds =
      std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{2});
  Client buyer{.id = 4, .structureId = 2, .nomComplet = "Awa", .telephone = "+237600000000"};
  Equipement item{.id = 9, .name = "Pagne", .qteSelectionne = 2, .prix = 3000.0};

  const DateTime paidAt = DateTime::local(2024, 3, 5, 9, 7, 1, 250);
  // The amounts are entered by hand and fit together: 6500.0 received less the total of 6000.0
  // leaves 500.0 in montantRemis. Nothing in the record works them out.
  Facture f{.id = 12,
            .structureId = 2,
            .reference = "K3J9QZ2L0A",
            .clientId = 4,
            .vendeurId = 7,
            .montantTotal = 6000.0,
            .resteApayer = 0.0,
            .montantRecu = 6500.0,
            .montantRemis = 500.0,
            .factureStatus = FactureStatus::PAYE};
  f.client =
      std::make_shared<ClientEmbedded>(record::fromMap<ClientEmbedded>(record::toMap(buyer)));
  f.vendeur = std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(seller)));
  // This vector constructor takes a count and a value, so it makes a list of one line. With a
  // larger count the entries would all point to the same item.
  f.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      1, std::make_shared<EquipementEmbedded>(
             record::fromMap<EquipementEmbedded>(record::toMap(item))));
  f.payementHistorie = std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>(
      1, std::make_shared<PayementHistorieEmbedded>(PayementHistorieEmbedded{.apiObjetId = "acc",
                                                                             .montantTotal = 6000.0,
                                                                             .montantPaye = 6500.0,
                                                                             .montantRestant = 0.0,
                                                                             .payedAt = paidAt}));

  EXPECT_EQ(f.client->id, 4);
  EXPECT_EQ(f.client->telephone, "+237600000000");
  EXPECT_EQ(f.vendeur->id, 7);
  // The list of structure ids is shared with the seller's account by pointer, not copied.
  EXPECT_EQ(f.vendeur->structureListIds, seller.structureListIds);
  // Going through the map form empties the credentials in the copy, so an invoice can hold its
  // seller without them.
  EXPECT_FALSE(f.vendeur->password);
  EXPECT_FALSE(f.vendeur->accessToken);
  EXPECT_EQ((*f.equipements)[0]->qteSelectionne, 2);
  EXPECT_EQ((*f.equipements)[0]->id, 9);

  const Json j = record::toJson(f);
  // A payment date is written as a number of milliseconds since the epoch, which keeps the 250 ms
  // of paidAt.
  EXPECT_EQ(j["payementHistorie"][0]["payedAt"], paidAt.millisecondsSinceEpoch());
  // The key is still written, with null as its value, so the set of keys does not depend on what
  // was dropped.
  EXPECT_EQ(j["vendeur"]["password"], nullptr);
  EXPECT_EQ(j["factureStatus"], "PAYE");
  const Facture back = *record::fromJson<Facture>(j);
  EXPECT_EQ(back.reference, f.reference);
  EXPECT_EQ(back.vendeur->firstName, "Ada");
  EXPECT_EQ((*back.equipements)[0]->prix, 3000.0);
  // The date returns from its number as the same moment, to the millisecond.
  EXPECT_TRUE((*back.payementHistorie)[0]->payedAt->isAtSameMomentAs(paidAt));
  // A local date prints without the Z that marks UTC dates, and its milliseconds appear as .250.
  EXPECT_EQ(record::toString(*(*f.payementHistorie)[0]),
            "PayementHistorieEmbedded{ apiObjetId: acc, montantTotal: 6000.0, "
            "montantPaye: 6500.0, montantRestant: 0.0, payedAt: 2024-03-05 09:07:01.250,}");
}

TEST(FactureTest, CopyWithLeavesIdLinksAndServerDatesAlone) {
  const Facture f{.id = 12,
                  .reference = "OLD",
                  .tacheId = 5,
                  .devisId = 6,
                  .factureStatus = FactureStatus::NON_PAYE,
                  .deleteAt = DateTime::utc(2024, 2),
                  .updateAt = DateTime::utc(2024, 1)};
  const Facture renamed = record::copyWith(f, record::with<&Facture::reference>("NEW"));
  // Setting the one field by hand on a copy lets a single comparison prove that the id, links and
  // dates did not move.
  Facture expected = f;
  expected.reference = "NEW";
  EXPECT_TRUE(renamed == expected);

  // Empty but not null, so the pointer comparison below shows that this list was stored.
  auto lines = std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>();
  // Settles the invoice by replacing four fields at once. The depositaire is an account with no
  // values set, and its presence alone turns the copy into a cash receipt.
  const Facture paid = record::copyWith(
      f, record::with<&Facture::factureStatus>(FactureStatus::PAYE),
      record::with<&Facture::payementHistorie>(lines), record::with<&Facture::resteApayer>(0.0),
      record::with<&Facture::depositaire>(std::make_shared<UserAccountEmbedded>()));
  EXPECT_EQ(paid.factureStatus, FactureStatus::PAYE);
  EXPECT_EQ(paid.payementHistorie, lines);
  EXPECT_EQ(paid.resteApayer, 0.0);
  EXPECT_TRUE(paid.isCashReceipt());
  // The links to the task and the quote and the update date come from the source; copyWith does
  // not renew updateAt by itself, so a caller who wants a new date must pass one.
  EXPECT_EQ(paid.tacheId, 5);
  EXPECT_EQ(paid.devisId, 6);
  EXPECT_EQ(paid.updateAt, f.updateAt);
}

}  // namespace
}  // namespace zelvora
