/*
 * Checks how orders and expenses are read from JSON, written, printed and partly copied. An order
 * must carry a status, whereas an expense falls back to defaults for its enumerations. Parties and
 * item lines are embedded records behind shared pointers, and one unreadable value inside them
 * makes the whole read throw. The copy tests replace a few fields and then check that the others,
 * including the shared pointers, are the same as in the source.
 */
#include <gtest/gtest.h>

#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// Unlike a client's type, a missing or null status is an error here. An empty string is still
// accepted and gives EN_COURS, so empty and null must not be treated alike.
TEST(CommandeTest, StatusMustBeGiven) {
  const struct {
    Json value;
    bool present;
    std::optional<CommandeStatus> expected;  // nullopt: unreadable
  } cases[] = {
      {"LIVRE", true, CommandeStatus::LIVRE}, {"", true, CommandeStatus::EN_COURS},
      {nullptr, false, std::nullopt},         {nullptr, true, std::nullopt},
      {"livre", true, std::nullopt},          {"Commande recu", true, std::nullopt},
  };
  for (const auto& c : cases) {
    // The missing row and the null row both dump as null, so the suffix tells them apart in a
    // failure message.
    SCOPED_TRACE(c.value.dump() + (c.present ? "" : " missing"));
    Json j = {{"id", 4}};
    if (c.present) j["commandeStatus"] = c.value;
    if (c.expected) {
      EXPECT_EQ(record::fromJson<Commande>(j)->commandeStatus, c.expected);
    } else {
      EXPECT_THROW(record::fromJson<Commande>(j), record::RecordReadError);
    }
  }
}

TEST(CommandeTest, ItemLinesAndParties) {
  // Nested objects become embedded records. The second item line is null on purpose, to test how a
  // gap in the list is read.
  const Commande read = *record::fromJson<Commande>(Json{
      {"commandeStatus", "EN_COURS"},
      {"fourniseurAccount", {{"id", 3}, {"nom", "Sow"}, {"phone", "+221770000000"}}},
      {"userAccount", {{"id", 7}, {"role", "MANAGER"}, {"password", "x"}}},
      {"equipements", Json::array({{{"id", 9}, {"qteInitial", 4}, {"prix", 1500.0}}, nullptr})},
  });
  EXPECT_EQ(read.fourniseurAccount->nom, "Sow");
  EXPECT_EQ(read.userAccount->id, 7);
  ASSERT_EQ(read.equipements->size(), 2u);
  EXPECT_EQ((*read.equipements)[0]->qteInitial, 4);
  // A null line becomes an empty item instead of being dropped, so the list keeps its size of 2
  // and its positions.
  EXPECT_TRUE(*(*read.equipements)[1] == EquipementEmbedded{});
  // The text form holds the account copy without its credentials.
  EXPECT_EQ(record::toString(read).find("password"), std::string::npos);

  // An order read without lines gets an empty list and writes it as []. An order built in code has
  // no list at all and writes null, so the two states stay distinct in JSON.
  const Commande noLines = *record::fromJson<Commande>(Json{{"commandeStatus", ""}});
  ASSERT_TRUE(noLines.equipements);
  EXPECT_TRUE(noLines.equipements->empty());
  EXPECT_EQ(record::toJson(noLines)["equipements"], Json::array());
  EXPECT_EQ(record::toJson(Commande{})["equipements"], nullptr);

  // Each row breaks one rule: numbers are not parsed from strings, list elements must be objects
  // or null, and a party must be an object. Errors inside a nested item count as errors of the
  // order.
  const struct {
    const char* key;
    Json value;
  } unreadable[] = {
      {"montantTotal", "1500"},
      {"equipements", Json::array({5})},
      {"equipements", Json::array({{{"prix", "1500"}}})},
      {"fourniseurAccount", Json::array()},
      {"userAccount", {{"id", 7}}},  // an account copy needs its role
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    // A valid status goes in with every row; without it the read would throw for the missing
    // status and the row would prove nothing.
    EXPECT_THROW(record::fromJson<Commande>(Json{{"commandeStatus", "LIVRE"}, {c.key, c.value}}),
                 record::RecordReadError);
  }
}

TEST(CommandeTest, CopyWithReplacesSupplierAndTotalOnly) {
  Commande order{.id = 5,
                 .fourniseurAccountId = 3,
                 .commandeStatus = CommandeStatus::LIVRE,
                 .montantTotal = 100.0};
  order.fourniseurAccount = std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.id = 3});
  // An empty list, not a null pointer, so that the later pointer comparison shows this very list
  // was carried over.
  order.equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();

  EXPECT_TRUE(record::copyWith(order) == order);
  const Commande priced = record::copyWith(order, record::with<&Commande::montantTotal>(250.0));
  EXPECT_EQ(priced.montantTotal, 250.0);
  // Comparing shared pointers compares addresses, so the copy refers to the same supplier record
  // as the source and does not clone it. A change made through one order would show in the other.
  EXPECT_EQ(priced.fourniseurAccount, order.fourniseurAccount);
  EXPECT_EQ(priced.fourniseurAccountId, 3);
  EXPECT_EQ(priced.commandeStatus, CommandeStatus::LIVRE);
  EXPECT_EQ(priced.equipements, order.equipements);
  EXPECT_EQ(priced.id, 5);

  auto other = std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{.id = 8, .nom = "Ba"});
  // The supplier record and its id are separate fields, and each takes its own with argument. Both
  // are passed so that the id 8 matches the new record.
  const Commande moved = record::copyWith(order, record::with<&Commande::fourniseurAccount>(other),
                                          record::with<&Commande::fourniseurAccountId>(8));
  EXPECT_EQ(moved.fourniseurAccount, other);
  EXPECT_EQ(moved.fourniseurAccountId, 8);
  EXPECT_EQ(moved.montantTotal, 100.0);
}

TEST(DepenseTest, EnumerationDefaultsAndStrictValues) {
  // With just an id given, the three enumerations take their defaults and the party in neededBy
  // stays empty.
  const Depense d = *record::fromJson<Depense>(Json{{"id", 2}});
  EXPECT_EQ(d.depenseType, DepenseType::LOYER);
  EXPECT_EQ(d.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(d.recurrencePeriod, RecurrencePeriod::AUCUNE);
  EXPECT_FALSE(d.alreadyDuplicate);
  EXPECT_FALSE(d.neededBy);

  // Values must have the right JSON type and enumeration names the exact spelling: depenseState
  // knows EN_ATTENTTE, so EN_ATTENTE is refused, and "Mensuelle" differs in case from MENSUELLE.
  const struct {
    const char* key;
    Json value;
  } unreadable[] = {
      {"alreadyDuplicate", "true"},      {"sommeDepense", "2500.0"}, {"depenseState", "EN_ATTENTE"},
      {"recurrencePeriod", "Mensuelle"}, {"neededBy", "Ada"},        {"commandeId", "5"},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    // The bad key can stand alone because an expense has no required status, as the read with just
    // an id shows. The throw therefore comes from the tested value.
    EXPECT_THROW(record::fromJson<Depense>(Json{{c.key, c.value}}), record::RecordReadError);
  }

  // The zone is set before reading because a date without a time is taken as local midnight:
  // "2024-01-31" must equal local(2024, 1, 31).
  test::ScopedTz tz("UTC");
  const Depense full = *record::fromJson<Depense>(Json{{"depenseType", "ACHAT_MATERIEL"},
                                                       {"depenseState", "REGETE"},
                                                       {"recurrencePeriod", "MENSUELLE"},
                                                       {"alreadyDuplicate", false},
                                                       {"sommeDepense", 2500.0},
                                                       {"createAt", "2024-01-31"}});
  EXPECT_EQ(full.depenseState, DemandeDepenseState::REGETE);
  EXPECT_EQ(full.alreadyDuplicate, false);
  EXPECT_EQ(full.createAt, DateTime::local(2024, 1, 31));
  const std::string text = record::toString(full);
  // One search for five adjoining fields checks their order as well as their form: constants carry
  // their type name, and a whole amount keeps its decimal, as in 2500.0.
  EXPECT_NE(text.find("depenseType: DepenseType.ACHAT_MATERIEL, "
                      "depenseState: DemandeDepenseState.REGETE, "
                      "recurrencePeriod: RecurrencePeriod.MENSUELLE, alreadyDuplicate: false, "
                      "sommeDepense: 2500.0,"),
            std::string::npos)
      << text;
}

TEST(DepenseTest, CopyWithKeepsAmountPartiesAndRecurrence) {
  auto asker = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{.id = 7});
  const Depense d{.id = 2,
                  .structureId = 1,
                  .commandeId = 5,
                  .neededByAccountId = 7,
                  .neededBy = asker,
                  .label = "Loyer",
                  .depenseType = DepenseType::LOYER,
                  .depenseState = DemandeDepenseState::VALIDE,
                  .recurrencePeriod = RecurrencePeriod::MENSUELLE,
                  .alreadyDuplicate = false,
                  .sommeDepense = 90000.0,
                  .createAt = DateTime::local(2024, 1, 1)};
  const DateTime now = DateTime::local(2024, 2, 1);
  // Repeats an expense at a new date and marks it as a duplicate, which are the two fields that
  // may differ.
  const Depense repeat = record::copyWith(d, record::with<&Depense::createAt>(now),
                                          record::with<&Depense::alreadyDuplicate>(true));
  // Changing the same two fields by hand on a plain copy gives the expected record, so a single
  // equality check covers the remaining fields too.
  Depense expected = d;
  expected.createAt = now;
  expected.alreadyDuplicate = true;
  EXPECT_TRUE(repeat == expected);
  EXPECT_EQ(repeat.neededBy, asker);

  // Replaces three other fields, to show that the amount and the creation date do not depend on
  // the type or state of the expense.
  const Depense pending =
      record::copyWith(d, record::with<&Depense::structureId>(3),
                       record::with<&Depense::depenseState>(DemandeDepenseState::EN_ATTENTTE),
                       record::with<&Depense::depenseType>(DepenseType::OTHER));
  EXPECT_EQ(pending.structureId, 3);
  EXPECT_EQ(pending.depenseState, DemandeDepenseState::EN_ATTENTTE);
  EXPECT_EQ(pending.depenseType, DepenseType::OTHER);
  EXPECT_EQ(pending.sommeDepense, 90000.0);
  EXPECT_EQ(pending.createAt, d.createAt);
}

}  // namespace
}  // namespace zelvora
