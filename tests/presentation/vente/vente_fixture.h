/*
 * Prepares a store, a configured structure and a controller for point of sale tests. SetUp builds
 * on the menu ground, replaces some shared services and sets the structure's rates before it
 * creates the controller. It does not run onReady, so a test can put items in the store first and
 * then call load(). Afterwards a test can compare what the store holds with what the controller's
 * lists hold.
 */
#pragma once

// The point of sale over the menu ground: a structure with a margin of 10 %
// and a tax of 19.25 %, sounds recorded, and a controller built as its page
// binding builds it.

#include <memory>
#include <string>
#include <vector>

#include "domain/providers/user_account_repository_impl.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/facture_schema.h"
#include "platform/sound/recording_sound_player.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/loading_overlay_view.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/main/menu_fixture.h"

namespace zelvora::test {

class VenteFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    ServiceLocator& locator = ServiceLocator::instance();
    locator.put<SoundPlayer>(sounds);
    // Sign-in checks go to the loopback backend.
    locator.remove<UserAccountRepository>();
    locator.put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(client, prefs, client));
    // A reference, so these writes change the structure held by the state itself. The base SetUp
    // must already have set a current structure, since it is dereferenced unchecked.
    Structure& structure = *state->currentStructure;
    structure.apiObjetId = kAccount;
    structure.margeProduit = 10.0;
    structure.tva = 19.25;
    structure.remise.reset();
    vente = makeController();
  }

  void TearDown() override {
    // Releases the fixture's hold on the controller while the base ground is still up.
    vente.reset();
    MenuFixture::TearDown();
  }

  static std::shared_ptr<VenteController> makeController() {
    return std::make_shared<VenteController>(
        std::make_shared<CategoryServices>(), std::make_shared<DevisFactureServices>(),
        std::make_shared<EquipementServices>(), std::make_shared<UserAccountServices>());
  }

  // A stored catalogue item of the current structure.
  Equipement stored(std::int64_t id, double prix, std::int64_t stock,
                    EquipementType type = EquipementType::PRODUIT,
                    std::optional<std::string> codeBar = std::nullopt) {
    Equipement e{.id = id,
                 .apiObjetId = kAccount,
                 .codeBar = std::move(codeBar),
                 .structureId = kStructureId,
                 .name = "Article " + std::to_string(id),
                 .qteSelectionne = 0,
                 .qteRestante = stock,
                 .prix = prix,
                 .equipementType = type,
                 .createAt = Clock::now(),
                 .updateAt = Clock::now()};
    // The store gets the item as it is here. A caller that edits the returned value must put it
    // again, as the screen fixture does after setting a name.
    db->collection<Equipement>().put(e);
    return e;
  }

  std::optional<Equipement> storedItem(std::int64_t id) {
    return db->collection<Equipement>().get(id);
  }
  std::vector<Facture> storedFactures() { return factures(*db).findAll(); }

  void load() { runTask(vente->onReady()); }

  // Looks in the controller's lists, products before services, and not in the store as storedItem
  // does. The result is null when neither list has the id, so check it before use.
  VenteController::Item catalogueItem(std::int64_t id) {
    for (const auto* list : {&vente->allEquipementList, &vente->allServiceList}) {
      for (const auto& e : *list) {
        if (e->id == id) return e;
      }
    }
    return nullptr;
  }

  // The refusal shown in the overlay, empty when none.
  static QString refusal() {
    LoadingOverlayView* view = AppLoadingOverlay::instance()->view();
    // An overlay showing in another mode, such as progress, also counts as no refusal.
    if (!view || !AppLoadingOverlay::instance()->isShowing() ||
        view->mode() != LoadingOverlayView::Mode::error) {
      return {};
    }
    return view->text();
  }

  // Created with the fixture object, so it exists before SetUp registers it with the locator.
  std::shared_ptr<RecordingSoundPlayer> sounds = std::make_shared<RecordingSoundPlayer>();
  std::shared_ptr<VenteController> vente;
};

}  // namespace zelvora::test
