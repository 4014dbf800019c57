/*
 * Collects the page rows of the frame and the features into one vector and hands them to the frame
 * once per process. featurePageRows and registerFeaturePages both go through installFeaturePages
 * before they touch the installed rows, so either may be called first. installStartPageRows stands
 * outside that path: it hands over the sign-in rows alone.
 */
#include "app/feature_pages.h"

#include "presentation/comptabilite/comptabilite_page_rows.h"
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
#include "presentation/main/page_rows_table.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/register/add_structure_page_rows.h"
#include "presentation/register/register_page_rows.h"
#include "presentation/vente/vente_page_rows.h"

namespace zelvora {
namespace {

std::vector<PageRow> collectFeatureRows() {
  std::vector<PageRow> rows;
  // The rows keep the order of this list. Its element type is deduced, so the entries must share
  // one signature or the loop does not compile.
  for (auto feature : {mainPageRows, loginPageRows, registerPageRows, addStructurePageRows,
                       comptabilitePageRows, gestionDepensesPageRows, gestionFactureDevisPageRows,
                       gestionEquipementsPageRows, gestionServicesPageRows,
                       gestionCategoriesPageRows, gestionCataloguesPageRows,
                       gestionCommandesPageRows, gestionClientPageRows, gestionFournisseurPageRows,
                       gestionCollaborateursPageRows, gestionPresencesPageRows,
                       gestionTachesPageRows, gestionNotesPageRows, ventePageRows,
                       gestionCaissePageRows}) {
    for (PageRow& row : feature()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const std::vector<PageRow>& featurePageRows() {
  installFeaturePages();
  return installedPageRows();
}

void installFeaturePages() {
  // The static's initialiser runs once, and threads that arrive meanwhile wait for it. If it
  // throws, the next call runs it again. Nothing it calls may come back to installFeaturePages:
  // re-entering a static's initialisation is undefined.
  static const bool installed = [] {
    installPageRows(collectFeatureRows());
    // The accounting dashboard lives as long as the session, beside the menu.
    addPermanentController(registerComptabiliteController);
    return true;
  }();
  (void)installed;
}

// Leaves the static in installFeaturePages untouched, so the full set, sign-in rows included, is
// still collected at that function's first call.
void installStartPageRows() { installFirstPageRows(loginPageRows()); }

void registerFeaturePages(PageRegistry& registry) {
  installFeaturePages();
  registerInstalledPages(registry);
}

}  // namespace zelvora
