/*
 * Checks the conversions between enumeration constants and their names, labels and extra values.
 * Reading is strict apart from the empty string, which gives the default of the requested type. A
 * generic check runs over the enumerations listed in it, so that names and defaults stay
 * consistent.
 */
#include "domain/models/ennum/enumerations.h"

#include <gtest/gtest.h>

namespace zelvora {
namespace {

TEST(EnumerationsTest, EmptyNameGivesTheDefaultAndNamesAreExact) {
  EXPECT_EQ(enumFromJson<ClientSexe>(""), ClientSexe::MIXTE);
  EXPECT_EQ(enumFromJson<ClientSexe>("MIXTE"), ClientSexe::MIXTE);
  EXPECT_EQ(enumFromJson<FactureStatus>(""), FactureStatus::NON_PAYE);
  EXPECT_EQ(enumFromJson<DemandeDepenseState>(""), DemandeDepenseState::EN_ATTENTTE);
  // No trimming, case folding or prefix matching takes place: a single space before or after MIXTE
  // is enough to throw.
  for (const char* bad : {"Mixte", "mixte", " MIXTE", "MIXTE ", "HOMMES"}) {
    EXPECT_THROW(enumFromJson<ClientSexe>(bad), EnumNameError) << bad;
  }
  // Labels are not names.
  EXPECT_THROW(enumFromJson<UserRole>("Vendeur"), EnumNameError);
}

// Names are looked up in the type given as template argument. PRODUIT and EN_COURS can thus exist
// in several types, yet UNITE is unknown to EquipementType.
TEST(EnumerationsTest, SharedConstantNamesReadIntoTheirOwnType) {
  EXPECT_EQ(enumFromJson<EquipementType>("PRODUIT"), EquipementType::PRODUIT);
  EXPECT_EQ(enumFromJson<CategoryType>("SERVICE"), CategoryType::SERVICE);
  EXPECT_THROW(enumFromJson<CategoryType>("SERVICE_DIRECT"), EnumNameError);
  EXPECT_THROW(enumFromJson<EquipementType>("UNITE"), EnumNameError);
  EXPECT_EQ(enumFromJson<TacheStatus>("EN_COURS"), TacheStatus::EN_COURS);
  EXPECT_EQ(enumFromJson<CommandeStatus>("EN_COURS"), CommandeStatus::EN_COURS);
}

TEST(EnumerationsTest, TextFormNamesAndLabels) {
  EXPECT_EQ(enumToString(DemandeDepenseState::EN_ATTENTTE), "DemandeDepenseState.EN_ATTENTTE");
  EXPECT_EQ(enumToString(FactureStatus::PAYE), "FactureStatus.PAYE");
  EXPECT_EQ(enumName(RecurrencePeriod::JOURNALIERE), "JOURNALIERE");
  // Labels are compared as exact text, accents and case included, so any edit to a label must be
  // repeated here.
  EXPECT_EQ(enumLabel(ServiceRangeType::MAIN_OEUVRE_GLOBALE), "Facturé globalement");
  EXPECT_EQ(enumLabel(DepenseType::LOYER), "Loye");
  EXPECT_EQ(enumLabel(UserRole::GERANT), "Gerant(e)");
}

TEST(EnumerationsTest, ValuesInDeclarationOrderWithTheirDefaults) {
  const auto roles = enumValues<UserRole>();
  ASSERT_EQ(roles.size(), 4u);
  EXPECT_EQ(roles[0], UserRole::MANAGER);
  EXPECT_EQ(roles[3], UserRole::GERANT);
  // Every enumeration: names round-trip and the default is one of the values.
  auto check = [](auto tag) {
    using E = decltype(tag);
    // Fails if a constant's name does not read back to the same constant, for instance when two
    // constants share a name.
    for (E v : enumValues<E>()) EXPECT_EQ(enumFromJson<E>(enumName(v)), v);
    EXPECT_LT(enumIndex(EnumTraits<E>::defaultValue), enumCount<E>());
  };
  // The list is kept by hand: a new enumeration is not covered until it gets a line here.
  check(UserRole{});
  check(ClientType{});
  check(ClientSexe{});
  check(ClientAge{});
  check(CategoryType{});
  check(EquipementType{});
  check(ServiceRangeType{});
  check(TacheStatus{});
  check(FactureStatus{});
  check(PayementType{});
  check(DepenseType{});
  check(DemandeDepenseState{});
  check(RecurrencePeriod{});
  check(CommandeStatus{});
  check(DevisStatus{});
  EXPECT_EQ(EnumTraits<ClientAge>::defaultValue, ClientAge::ENFANT);
  EXPECT_EQ(EnumTraits<TacheStatus>::defaultValue, TacheStatus::A_VENIR);
}

TEST(EnumerationsTest, FurtherConstants) {
  // These functions attach further values to single constants, and the results are pinned exactly.
  EXPECT_EQ(color(FactureStatus::PAYE), 0xFF118C00u);
  EXPECT_EQ(color(FactureStatus::NON_PAYE), 0xFFFF4C00u);
  EXPECT_EQ(color(FactureStatus::AVANCES), 0xFFFEC91Du);
  EXPECT_EQ(unite(ServiceRangeType::MAIN_OEUVRE_PAR_SEMAINE), "semain");
  EXPECT_EQ(heures(ServiceRangeType::MAIN_OEUVRE_PAR_MOIS), 720);
  EXPECT_EQ(code(CategoryType::UNITE), 12);
  // For this constant the label equals the name, unlike UserRole::GERANT, whose label is
  // "Gerant(e)".
  EXPECT_EQ(enumLabel(CategoryType::UNITE), "UNITE");
}

}  // namespace
}  // namespace zelvora
