#include "infrastructure/navigation/nav.h"

#include <algorithm>

#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"

namespace zelvora {
namespace {

NamedPage page(std::string path, std::string title, std::string binding, std::string screen,
               std::vector<NamedPage> children = {}) {
  for (NamedPage& child : children) child.binding = binding;
  return NamedPage{std::move(path), std::move(title), std::move(binding), std::move(screen),
                   std::move(children)};
}

// A child page; it takes its parent's binding.
NamedPage child(std::string path, std::string screen, std::string title) {
  return NamedPage{std::move(path), std::move(title), {}, std::move(screen), {}};
}

std::vector<NamedPage> buildRoutes() {
  std::vector<NamedPage> pages{
      page("/login", tr("Connexion"), "LoginControllerBinding", "LoginScreen"),
      page("/register", tr("Creation de compte"), "RegisterControllerBinding", "RegisterScreen"),
      page("/comptabilite", tr("Comptabilite"), "ComptabiliteControllerBinding",
           "ComptabiliteScreen"),
      page("/depenses", tr("Gestion des depenses"), "GestionDepenseControllerBinding",
           "GestionDepenseScreen",
           {child("/create", "AddDepenseScreen", tr("Demande d'une depense"))}),
      // The one title shown as written.
      page("/factures", "Factures/ Devis", "GestionFactureDevisControllerBinding",
           "GestionFactureDevisScreen",
           {child("/create", "AddRecetteScreen", tr("Nouvelle recette"))}),
      page("/equipements", tr("Liste de désignation/ produit"),
           "GestionEquipementControllerBinding", "GestionEquipementScreen",
           {child("/create", "AddEquipementScreen", tr("Nouvelle désignation/ produit"))}),
      page("/services", tr("Liste services/ Main oeuvre"), "GestionServicesControllerBinding",
           "GestionServicesScreen",
           {child("/create", "AddServicesScreen", tr("Nouveau service/ main oeuvre"))}),
      page("/employers", tr("liste des collaborateurs"), "UserAccountControllerBinding",
           "GestionUserAccountScreen",
           {child("/create", "AddUserAccountScreen", tr("Nouveau collaborateur/ employe"))}),
      page("/notes", tr("Pense bête"), "GestionNotesControllerBinding", "GestionNotesScreen",
           {child("/create", "AddNotesScreen", tr("Nouvelle note"))}),
      page("/profile", tr("Profil"), "UserAccountControllerBinding", "ProfilScreen"),
      page("/reglages", tr("Votre bussiness/ reglages"), "RegisterControllerBinding",
           "ReglageScreen",
           {child("/mes-structures", "MesStructuresScreen", tr("Vos structures"))}),
      page("/add-structure", tr("Nouvelle structure"), "AddStructureControllerBinding",
           "AddStructureScreen"),
      page("/devis", tr("Ventes/ Facture"), "VenteControllerBinding", "VenteScreen"),
      page("/commandes", tr("Liste des commandes"), "GestionCommandesControllerBinding",
           "GestionCommandeScreen",
           {child("/create", "AddCommandeScreen", tr("Nouvelle commande"))}),
      page("/presence", tr("Controle de presence"), "PresenceControllerBinding",
           "GestionPresenceScreen"),
      page("/clients", tr("Gestion des client"), "GestionClientControllerBinding",
           "GestionClientScreen", {child("/create", "AddClientScreen", tr("Ajout d'un client"))}),
      page("/mes-catalogues", tr("Vos creations"), "CatalogueControllerBinding",
           "GestionMesCreationScreen",
           {child("/create", "AddCatalogueScreen", tr("Ajout d'une creation"))}),
      page("/catalogues", tr("Catalogue publique"), "CatalogueControllerBinding",
           "GestionCatalogueScreen",
           {child("/create", "AddCatalogueScreen", tr("Ajout d'une creation"))}),
      page("/fournisseur", tr("Gestion des fournisseurs"), "GestionFournisseurControllerBinding",
           "GestionFournisseurScreen",
           {child("/create", "AddFournisseurScreen", tr("Ajout d'un fournisseur"))}),
      page("/plannings", tr("Planning de taches"), "GestionTachesControllerBinding",
           "GestionTacheScreen",
           {child("/create", "AddTacheScreen", tr("Ajout d'une tache")),
            child("/details", "DetailTacheScreen", tr("Details de la tache"))}),
      page("/category", tr("Gestion des category et unite"),
           "GestionCategoriesControllerBinding", "GestionCategoryScreen",
           {child("/create-category-produit", "AddCategoryProduitScreen",
                  tr("Ajout d'une categorie de produit")),
            child("/create-category-service", "AddCategoryServiceScreen",
                  tr("Ajout d'une categorie de service")),
            child("/create-category-unite", "AddUniteScreen", tr("Ajout d'une unite de mesure"))}),
      page("/caisse", tr("Caisse"), "GestionCaisseControllerBinding", "GestionCaisseScreen"),
  };
  return pages;
}

bool excluded(std::string_view path) {
  const auto& list = Routes::excludedSearchRoutes;
  return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

const std::vector<NamedPage>& Nav::routes() {
  static const std::vector<NamedPage> pages = buildRoutes();
  return pages;
}

std::optional<PageMatch> Nav::findPage(std::string_view route) {
  const std::string_view path = Routes::withoutQuery(route);
  for (const NamedPage& top : routes()) {
    if (top.path == path) return PageMatch{&top, nullptr, top.path};
    for (const NamedPage& c : top.children) {
      if (top.path + c.path == path) return PageMatch{&c, &top, top.path + c.path};
    }
  }
  return std::nullopt;
}

std::string Nav::getPageNameWithRoute(std::string_view route) {
  const std::string_view path = Routes::withoutQuery(route);
  std::optional<std::string> candidate;
  for (const NamedPage& top : routes()) {
    if (top.path == path) candidate = top.title;
    for (const NamedPage& c : top.children) {
      if (top.path + c.path == path) return c.title;
    }
  }
  return candidate.value_or("");
}

std::vector<NamedPage> Nav::searchPages(std::optional<UserRole> role) {
  std::vector<NamedPage> out;
  for (const NamedPage& top : routes()) {
    if (excluded(top.path)) continue;
    const bool allowed = Routes::roleController(top.path, role);
    if (allowed) out.push_back(top);
    for (const NamedPage& c : top.children) {
      if (excluded(c.path) || !allowed) continue;
      out.push_back(NamedPage{top.path + c.path, c.title, c.binding, c.screen, {}});
    }
  }
  return out;
}

bool Nav::canOpenStoredRoute(std::string_view route, std::optional<UserRole> role) {
  const auto match = findPage(route);
  return match && Routes::roleController(match->path, role);
}

}  // namespace zelvora
