/*
 * Checks how a text is looked up in the translation tables, and how the toolkit's own texts are
 * switched separately. A lookup tries the map of the locale, then a map of the same language, then
 * the fallback locale, and in the end gives back the text it was asked for. Some tests fill a
 * local store, while the last two read the process-wide store and the translators installed in the
 * application, state that outlives a single test.
 */
#include "core/translation_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

#include <set>

namespace zelvora {
namespace {

TEST(Languages, BothMapsHoldTheSameKeysInOrder) {
  const auto& keys = Languages::keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].first, "fr_FR");
  EXPECT_EQ(keys[1].first, "en_US");
  ASSERT_EQ(keys[0].second.size(), 46u);
  ASSERT_EQ(keys[1].second.size(), 46u);
  std::set<std::string> distinct;
  for (std::size_t i = 0; i < 46; ++i) {
    // Comparing by index checks the order as well as the keys, so an entry added to one map must
    // be added to the other at the same place.
    EXPECT_EQ(keys[0].second[i].first, keys[1].second[i].first);
    distinct.insert(keys[0].second[i].first);
  }
  // A set drops duplicates, so 46 distinct keys out of 46 entries means that no key is repeated.
  EXPECT_EQ(distinct.size(), 46u);
}

// An empty locale stands for a store with no locale set, which differs from a locale that has no
// map.
struct Case {
  std::optional<std::string> locale;
  std::string text;
  std::string shown;
};

TEST(TranslationStore, LooksUpWithFallbacks) {
  const std::vector<Case> cases{
      // The application's locale.
      {"en_US", "Annuler", "Cancel"},
      {"en_US", "Connexion", "Connexion"},
      {"en_US", "Caisse", "Caisse"},
      {"en_US", "heure", "heure"},
      {"en_US", "Selectionner une imprimante", "Selectionner une imprimante"},
      {"en_US", "Voir plus", "See more"},
      {"en_US", "Quantite: ", "Quantity: "},
      {"en_US", "Traitement en cours...", "Treatment in progress..."},
      {"en_US", "Liste de commandes", "Commande liste"},
      {"en_US", "Liste des commandes", "Liste des commandes"},
      {"en_US", "liste des collaborateurs", "Collaborateur list"},
      {"en_US", "Liste des collaborateurs", "Liste des collaborateurs"},
      {"en_US", "Location services are disabled.", "Location services are disabled."},
      // The system switched to French.
      {"fr_FR", "Voir plus", "See more"},
      {"fr_FR", "Quantite: ", "Quantité: "},
      {"fr_FR", "Traitement en cours...", "Traitement en cours..."},
      {"fr_FR", "Zelvora gere vos entreprises", "Zelvora gère vos entreprises"},
      {"fr_FR", "Caisse", "Caisse"},
      // Same language, other country: the map of the language.
      {"fr_CA", "Quantite: ", "Quantité: "},
      {"en_GB", "Annuler", "Cancel"},
      // A deprecated country code is replaced first.
      {"fr_FX", "Quantite: ", "Quantité: "},
      // No map for the language: the fallback en_US.
      {"de_DE", "Annuler", "Cancel"},
      {"he_IL", "Fermer", "Close"},
      // No locale at all.
      {std::nullopt, "Annuler", "Annuler"},
  };
  TranslationStore store;
  store.setTranslations(Languages::keys());
  // Stays set for the whole table. With no locale the text still comes back unchanged, so the
  // fallback serves a locale without a map, not a missing locale.
  store.setFallbackLocale(LocaleName::parse("en_US"));
  for (const Case& c : cases) {
    // Keys match exactly, case included: in en_US "liste des collaborateurs" is translated, but
    // with a capital L it finds nothing and is shown as it is.
    store.setLocale(c.locale ? std::optional(LocaleName::parse(*c.locale)) : std::nullopt);
    EXPECT_EQ(store.translate(c.text), c.shown) << c.locale.value_or("none") << " " << c.text;
  }
}

TEST(TranslationStore, FallbackByLanguageAloneAndDeprecatedLanguage) {
  TranslationStore store;
  // The second map is named by a language without a country. iw_IL becomes he_IL, which has no map
  // of its own, and then finds the one for he.
  store.setTranslations({{"en_US", {{"Oui", "Yes"}}}, {"he", {{"Oui", "Ken"}}}});
  store.setLocale(LocaleName::parse("iw_IL"));  // iw is the old code of he
  EXPECT_EQ(store.translate("Oui"), "Ken");
  store.setLocale(LocaleName::parse("de_DE"));
  store.setFallbackLocale(LocaleName::parse("iw"));
  EXPECT_EQ(store.translate("Oui"), "Ken");
  // With neither a map for de_DE nor a fallback, the key itself is the answer.
  store.setFallbackLocale(std::nullopt);
  EXPECT_EQ(store.translate("Oui"), "Oui");
}

TEST(TranslationStore, ProcessStoreStartsInEnglish) {
  // Holds only while no earlier test in the process has changed the locale of the shared store.
  EXPECT_EQ(TranslationStore::instance().locale(), LocaleName::of("en", "US"));
  EXPECT_EQ(tr("Fermer"), "Close");
  EXPECT_EQ(tr("Gestion des client"), "Gestion des client");
}

// The toolkit's own texts (here a dialog's "Cancel") in the application's language,
// French, whatever the translation table's locale: the toolkit's French files.
TEST(TranslationStore, ToolkitTextsSpeakTheApplicationsLanguage) {
  // Asks anew on each call, so the same lambda shows the state before and after an installation.
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The toolkit's translation files are optional in an installation, so their absence skips the
  // test instead of failing it.
  if (!QDir(folder).exists(QStringLiteral("qtbase_fr.qm"))) {
    GTEST_SKIP() << "no toolkit translations in " << folder.toStdString();
  }
  // Must come before the first installation: installed translators stay in the application and
  // would already give "Annuler".
  EXPECT_EQ(cancel(), "Cancel") << "nothing installed yet";
  // The table's locale is English while the next call brings French, which shows that the two
  // settings are independent.
  ASSERT_EQ(TranslationStore::instance().locale(), LocaleName::of("en", "US"));
  EXPECT_TRUE(installToolkitTranslations());
  EXPECT_EQ(cancel(), "Annuler");
  EXPECT_TRUE(installToolkitTranslations(QStringLiteral("fr"), folder)) << "installing again replaces";
  EXPECT_EQ(cancel(), "Annuler");
  // Another language replaces the French ones; a folder without them installs nothing.
  installToolkitTranslations(QStringLiteral("en"), folder);
  EXPECT_EQ(cancel(), "Cancel");
  // The failed call returns false, and the French texts replaced just before do not come back.
  EXPECT_FALSE(installToolkitTranslations(QStringLiteral("fr"), QDir::tempPath() + "/no-such-folder"));
  EXPECT_EQ(cancel(), "Cancel");
}

}  // namespace
}  // namespace zelvora
