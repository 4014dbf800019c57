/*
 * Gathers the page rows of the features into one list and feeds it to two consumers. The page
 * table gets the descriptive part of each row, converted to a NavEntry, while the PageRegistry
 * gets the factories that build bindings and screens. Both read the same cached list, so the names
 * in the table and the names registered come from the same rows.
 */
#include "presentation/main/feature_pages.h"

#include "presentation/add_structure/add_structure_page_rows.h"
#include "presentation/comptabilite/comptabilite_page_rows.h"
#include "presentation/core/page_registry.h"
#include "presentation/gestion_caisse/gestion_caisse_page_rows.h"
#include "presentation/gestion_catalogues/gestion_catalogues_page_rows.h"
#include "presentation/gestion_categories/gestion_categories_page_rows.h"
#include "presentation/gestion_client/gestion_client_page_rows.h"
#include "presentation/gestion_collaborateurs/gestion_collaborateurs_page_rows.h"
#include "presentation/gestion_commandes/gestion_commandes_page_rows.h"
#include "presentation/gestion_depenses/gestion_depenses_page_rows.h"
#include "presentation/gestion_equipements/gestion_equipements_page_rows.h"
#include "presentation/gestion_facture_devis/gestion_facture_devis_page_rows.h"
#include "presentation/gestion_fournisseur/gestion_fournisseur_page_rows.h"
#include "presentation/gestion_notes/gestion_notes_page_rows.h"
#include "presentation/gestion_presences/gestion_presences_page_rows.h"
#include "presentation/gestion_services/gestion_services_page_rows.h"
#include "presentation/gestion_taches/gestion_taches_page_rows.h"
#include "presentation/login/login_page_rows.h"
#include "presentation/main/main_page_rows.h"
#include "presentation/register/register_page_rows.h"
#include "presentation/vente/vente_page_rows.h"

namespace zelvora {
namespace {

std::vector<PageRow> collectRows() {
  std::vector<PageRow> rows;
  // The braced list gives `feature` a single type, so a new entry needs the same signature as the
  // others. The order here is the order of the collected rows.
  for (auto feature : {mainPageRows, loginPageRows, registerPageRows, addStructurePageRows,
                       comptabilitePageRows, gestionDepensesPageRows, gestionFactureDevisPageRows,
                       gestionEquipementsPageRows, gestionServicesPageRows,
                       gestionCategoriesPageRows, gestionCataloguesPageRows,
                       gestionCommandesPageRows, gestionClientPageRows, gestionFournisseurPageRows,
                       gestionCollaborateursPageRows, gestionPresencesPageRows,
                       gestionTachesPageRows, gestionNotesPageRows, ventePageRows,
                       gestionCaissePageRows}) {
    // Each call returns a fresh vector that lives until its loop ends, so its rows can be moved
    // out.
    for (PageRow& row : feature()) rows.push_back(std::move(row));
  }
  return rows;
}

// Copies rather than moves, since the cached row is still needed for its factories, which have no
// place in the entry and reach the registry through registerFeaturePages.
NavEntry navEntry(const PageRow& row) {
  NavEntry entry{.order = row.order,
                 .path = row.path,
                 .title = row.title,
                 .translateTitle = row.translateTitle,
                 .binding = row.binding,
                 .screen = row.screen,
                 .children = {},
                 .access = row.access};
  for (const ChildRow& c : row.children) entry.children.push_back({c.path, c.title, c.screen});
  return entry;
}

}  // namespace

const std::vector<PageRow>& featurePageRows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<PageRow> rows = collectRows();
  return rows;
}

void installFeaturePages() {
  // The initializer of a function-local static runs once, which is what makes repeated calls
  // harmless; the flag's value is never used.
  static const bool installed = [] {
    std::vector<NavEntry> entries;
    for (const PageRow& row : featurePageRows()) entries.push_back(navEntry(row));
    PageTable::install(std::move(entries));
    return true;
  }();
  (void)installed;
}

void registerFeaturePages(PageRegistry& registry) {
  installFeaturePages();
  for (const PageRow& row : featurePageRows()) {
    // Unset factories are skipped, so nothing empty is registered under a row's binding or screen
    // name.
    if (row.makeBinding) registry.setBinding(row.binding, row.makeBinding);
    if (row.makeScreen) registry.setScreen(row.screen, row.makeScreen);
    for (const ChildRow& c : row.children) {
      if (c.makeScreen) registry.setScreen(c.screen, c.makeScreen);
    }
  }
}

}  // namespace zelvora
