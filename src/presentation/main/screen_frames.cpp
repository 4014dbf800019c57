/*
 * Decides which menu frame, if any, goes around a page, and builds it. The page registry calls the
 * installed function with the page's context, screen class and body; the class name is looked up
 * in two fixed lists, and the answer picks the widget that receives the body. The result is null
 * when there is nothing to build. The one shared FrameSlots object is also defined here.
 */
#include "presentation/main/screen_frames.h"

#include <algorithm>
#include <array>

#include "core/service_locator.h"
#include "presentation/core/page_registry.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/main/frame_slots.h"
#include "presentation/main/menu_screen.h"
#include "presentation/main/menu_screen_simple.h"

namespace zelvora {
namespace {

// Names are matched as exact text, so renaming a screen class without changing it here leaves the
// page unframed, with no compile error. A size larger than the number of names would add empty
// entries, which match an empty class name.
constexpr std::array<std::string_view, 13> kMenuScreens{
    "ComptabiliteScreen",       "VenteScreen",           "GestionEquipementScreen",
    "GestionServicesScreen",    "GestionCommandeScreen", "GestionCatalogueScreen",
    "GestionMesCreationScreen", "GestionClientScreen",   "GestionUserAccountScreen",
    "GestionFournisseurScreen", "GestionNotesScreen",    "GestionTacheScreen",
    "DetailTacheScreen"};

constexpr std::array<std::string_view, 22> kSimpleScreens{
    "ReglageScreen",          "AddStructureScreen",      "GestionCaisseScreen",
    "GestionFactureDevisScreen", "GestionDepenseScreen", "GestionCategoryScreen",
    "GestionPresenceScreen",  "ProfilScreen",            "AddCatalogueScreen",
    "AddCategoryProduitScreen", "AddCategoryServiceScreen", "AddUniteScreen",
    "AddClientScreen",        "AddUserAccountScreen",    "AddCommandeScreen",
    "AddDepenseScreen",       "AddEquipementScreen",     "AddRecetteScreen",
    "AddFournisseurScreen",   "AddNotesScreen",          "AddServicesScreen",
    "AddTacheScreen"};

bool listed(auto const& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

FrameSlots& FrameSlots::instance() {
  static FrameSlots frameSlots;
  return frameSlots;
}

FrameKind frameKindOf(std::string_view screenClass) {
  // The menu list is searched first and would win for a name in both lists. "VenteScreen" gives
  // menu, "AddTacheScreen" gives simple.
  if (listed(kMenuScreens, screenClass)) return FrameKind::menu;
  if (listed(kSimpleScreens, screenClass)) return FrameKind::simple;
  return FrameKind::none;
}

void installScreenFrames(PageRegistry& registry) {
  // The session check is made at each call rather than at installation, so this may be installed
  // before a menu controller exists.
  registry.setFrame([](const PageContext& context, std::string_view screenClass,
                       QWidget* body) -> QWidget* {
    // Without a session there is no menu controller, and nothing to frame.
    if (!ServiceLocator::instance().isRegistered<MenuController>()) return nullptr;
    switch (frameKindOf(screenClass)) {
      case FrameKind::menu:
        return new MenuScreen(body, nullptr, context.route);
      case FrameKind::simple:
        return new MenuScreenSimple(body, nullptr, context.route);
      case FrameKind::none:
        break;
    }
    return nullptr;
  });
}

}  // namespace zelvora
