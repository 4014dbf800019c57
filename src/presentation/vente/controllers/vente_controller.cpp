/*
 * Holds the state of a sale: loads products and services, filters them by text and category, keeps
 * the cart and its amounts, and stores the sale as an invoice or a quote. Quantities live on
 * shared catalogue items; the cart holds copies that equipementVendus rebuilds from them, so a
 * change of quantity ends with that call. Search texts, code maps and cart candidates refer to
 * items by position, so indexCatalogue must run after the full lists or their records change.
 * Coroutines keep a QPointer to the controller and test it before using members after a
 * suspension, because the controller may be gone by then.
 */
#include "presentation/vente/controllers/vente_controller.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/random_string.h"
#include "core/record/record_ops.h"
#include "core/service_locator.h"
#include "core/translation_store.h"
#include "domain/models/console_text.h"
#include "domain/providers/id_generator.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/store_changes.h"
#include "platform/sound/sound_player.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/line_input.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"
#include "presentation/core/user_list_source.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/util/path/pdf_preview.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/vente/widgets/remise_approval_dialog.h"
#include "presentation/core/widget_text.h"
#include "presentation/core/print_price.h"
#include "presentation/core/save_hold.h"

namespace zelvora {
namespace {

// An amount field's text as a number; none when it reads as none (empty, a
// lone ".", two points) or as no finite amount.
std::optional<double> readAmount(const QString& text) { return decimalOf(text.trimmed()); }

// The lowered text an item is searched in: its fields joined by a character
// no search text holds.
constexpr char kFieldBreak = '\x01';

// A missing text gives an empty string, so its place between the field breaks is kept. Lowering
// goes through QString so that letters outside ASCII, such as "É", fold the same way as the needle
// does in search.
std::string fold(const std::optional<std::string>& text) {
  if (!text || text->empty()) return {};
  return QString::fromStdString(*text).toLower().toStdString();
}

// With | for the break, name "Vis", bar code "123" and no other field give "vis|123||". The break
// keeps the needle "s1" from matching across the name and the bar code.
std::string foldedProduct(const Equipement& e) {
  std::string s = fold(e.name);
  s += kFieldBreak;
  s += fold(e.codeBar);
  s += kFieldBreak;
  s += fold(e.codeNPIU);
  s += kFieldBreak;
  s += fold(e.description);
  return s;
}

// A service is searched by name and description alone; a bar code on its record is not matched.
std::string foldedService(const Equipement& e) {
  std::string s = fold(e.name);
  s += kFieldBreak;
  s += fold(e.description);
  return s;
}


}  // namespace

// The initialisers read the current structure of the session through newVenteLibre, clientDivers
// and newFacture, so the session must have one before a controller is built.
VenteController::VenteController(std::shared_ptr<CategoryServices> categoryServices,
                                 std::shared_ptr<DevisFactureServices> devisFactureServices,
                                 std::shared_ptr<EquipementServices> equipementServices,
                                 std::shared_ptr<UserAccountServices> userAccountServices)
    : selectedCategory(Category{.id = -1, .categoryType = CategoryType::PRODUIT}),
      currentVenteLibre(newVenteLibre()),
      currentClient(clientDivers()),
      currentFacture(newFacture()),
      categoryServices(std::move(categoryServices)),
      devisFactureServices(std::move(devisFactureServices)),
      equipementServices(std::move(equipementServices)),
      userAccountServices(std::move(userAccountServices)) {
  // Kept as a replaceable function: saveCurrentDevis knows only that it takes a screen size and a
  // check to run on the typed password, and answers whether the discount is approved.
  approvalDialog = [](QSize screenSize,
                      std::function<QCoro::Task<bool>(QString)> approve) -> QCoro::Task<bool> {
    return RemiseApprovalDialog::ask(screenSize, std::move(approve));
  };
  // Without a router this ends at once, and the caller goes on as if the page had been closed.
  openPage = [](std::string route) -> QCoro::Task<> {
    Router* router = Navigator::instance().router();
    if (!router) co_return;
    co_await router->pushAndWait(std::move(route));
  };
  StoreChanges::follow(this, [this](const StoreReport& changes) { applyStoreChanges(changes); });
}

// Brings the lists in line with the store. The changed ids are read back in one call, then each is
// compared with its place in the products and in the services: it may leave a list, be overwritten
// in place, or be appended at the end. Index, shown lists, views and cart are then updated only as
// far as the outcome asks.
void VenteController::applyStoreChanges(const StoreReport& changes) {
  if (const auto structure = SessionState::shared()->currentStructure->id;
      structure && changes.idsOf(Structure::kClassName).contains(*structure)) {
    // Priced again; "Reglement:" follows only a total that changed.
    equipementVendus();
  }
  const std::string_view name = Equipement::kClassName;
  // There is no return after the clearing: ids named in the same report are still read below and
  // can enter the emptied lists. Free-sale lines stay, as they are not catalogue records.
  if (changes.wasCleared(name)) {
    for (auto* list : {&allEquipementList, &equipementList, &allServiceList, &serviceList}) {
      list->clear();
    }
    scannedCodes.clear();
    indexCatalogue();
    equipementVendus();
  }
  const auto& changedIds = changes.idsOf(name);
  // An id that the store no longer returns is simply absent from the map, which the step below
  // treats as a record that left the catalogue.
  if (changedIds.empty() || !equipementServices) return;
  const std::vector<std::int64_t> ids(changedIds.begin(), changedIds.end());
  std::unordered_map<std::int64_t, Equipement> stored;
  for (Equipement& e : equipementServices->storedEquipements(ids)) {
    if (e.id) stored.emplace(*e.id, std::move(e));
  }
  const std::optional<std::int64_t> structureId = SessionState::shared()->currentStructure->id;
  bool reshaped = false;
  bool cartChanged = false;
  std::vector<std::int64_t> inPlace;
  // Works on a copy of the list's pointers and assigns it back once, and only when an item entered
  // or left. Overwriting a record needs no assignment, since the shown list and the full list
  // share the same item.
  const auto follow = [&](ObservableList<Item>& all, EquipementType type) {
    std::vector<Item> items = all.items();
    bool listChanged = false;
    for (const std::int64_t id : ids) {
      const auto found = stored.find(id);
      const Equipement* record = found == stored.end() ? nullptr : &found->second;
      // A record that changes type moves between lists: a product turned into a service fails this
      // test in the first call and is erased there, then passes it in the second call and is
      // appended to the services.
      const bool belongs = record && !record->deleteAt && record->structureId == structureId &&
                           record->equipementType == type;
      const auto at = std::find_if(items.begin(), items.end(),
                                   [id](const Item& e) { return e->id == id; });
      if (at != items.end()) {
        // Read before the item is erased or overwritten, since it tells whether the cart held it.
        const std::int64_t before = (*at)->qteSelectionne.value_or(0);
        if (!belongs) {
          cartChanged = cartChanged || before > 0;
          items.erase(at);
          listChanged = true;
        } else if (record::hashCode(**at) != record::hashCode(*record)) {
          // A selection on either side concerns the cart: going from 2 to 0 takes a line out, from
          // 0 to 2 puts one in, and 2 to 2 may still carry a new price.
          cartChanged = cartChanged || before > 0 || record->qteSelectionne.value_or(0) > 0;
          **at = *record;
          inPlace.push_back(id);
        }
      } else if (belongs) {
        cartChanged = cartChanged || record->qteSelectionne.value_or(0) > 0;
        items.push_back(std::make_shared<Equipement>(*record));
        listChanged = true;
      }
    }
    if (listChanged) {
      all.assignAll(std::move(items));
      reshaped = true;
    }
  };
  follow(allEquipementList, EquipementType::PRODUIT);
  follow(allServiceList, EquipementType::SERVICE);
  if (!reshaped && inPlace.empty()) return;
  // Needed for in-place changes too: the search texts, the codes and the cart candidates are taken
  // from the records' contents, so a renamed product would otherwise still be found under its old
  // name.
  indexCatalogue();
  // In-place changes leave the shown lists as they stand, since these share the items;
  // itemsChanged gives the views the ids to redraw instead.
  if (reshaped) {
    searchEquipement(searchField.text());
    searchServices(searchField.text());
  }
  if (!inPlace.empty()) emit itemsChanged(inPlace);
  if (cartChanged) equipementVendus();
}

VenteController::~VenteController() = default;

// The id is drawn at once because removeLine finds a free line by it. The type SERVICE_DIRECT
// makes changeSelection handle the line locally instead of asking the store.
Equipement VenteController::newVenteLibre() {
  const Structure& structure = *SessionState::shared()->currentStructure;
  return Equipement{.id = getId(),
                    .apiObjetId = structure.apiObjetId,
                    .structureId = structure.id,
                    .margeProduit = 0.0,
                    .equipementType = EquipementType::SERVICE_DIRECT,
                    .createAt = Clock::now()};
}

// The walk-in client is given no id here, and the invoice takes its clientId from this record.
ClientEmbedded VenteController::clientDivers() {
  const Structure& structure = *SessionState::shared()->currentStructure;
  return ClientEmbedded{.apiObjetId = structure.apiObjetId,
                        .structureId = structure.id,
                        .nomComplet = "Client divers",
                        .clientType = ClientType::PARTICULIER,
                        .createAt = Clock::now()};
}

// Called again by cleanAll, so that the next sale starts with its own reference and creation time.
Facture VenteController::newFacture() {
  return Facture{.structureId = SessionState::shared()->currentStructure->id,
                 .reference = getRandomString(10),
                 .payementType = PayementType::ESPECE,
                 .createAt = Clock::now()};
}

// The scan hook is set after the catalogue has been loaded and indexed, because searchScan looks
// codes up in that index and would find none before.
QCoro::Task<> VenteController::onReady() {
  const QPointer<VenteController> self(this);
  co_await getAllEquipement();
  if (!self) co_return;
  co_await getAllCategories();
  if (!self) co_return;
  if (auto menu = ServiceLocator::instance().find<MenuController>()) {
    menu->scanHook.set(this, [this](const std::string& code) {
      startDetached(withoutAnswer(searchScan(code)), "searchScan");
    });
  }
  // onReady may run more than once; the flag keeps the fields from being connected twice, which
  // would compute the amounts twice for one keystroke.
  if (!listening_) {
    listening_ = true;
    connect(&remiseField, &TextEditingController::textChanged, this, [this] { computeFacture(); });
    connect(&reglementField, &TextEditingController::textChanged, this,
            [this] { computeFacture(); });
  }
}

// Both reads finish before a list is replaced, so a failure of the second one leaves products and
// services as they were. After a failure the overlay is still dismissed and the cart rebuilt from
// the old lists.
QCoro::Task<> VenteController::getAllEquipement() {
  const QPointer<VenteController> self(this);
  // This copy keeps the services object alive while the reads are suspended, even if the
  // controller is destroyed meanwhile.
  const std::shared_ptr<EquipementServices> services = equipementServices;
  logLine("getAllEquipement");
  AppLoadingOverlay::instance()->show(std::string());
  try {
    std::vector<Equipement> products = co_await services->findAllEquipements();
    if (!self) co_return;
    std::vector<Equipement> serviceItems = co_await services->findAllServices();
    if (!self) co_return;
    std::vector<Item> all;
    all.reserve(products.size());
    for (Equipement& e : products) all.push_back(std::make_shared<Equipement>(std::move(e)));
    std::vector<Item> allServices;
    allServices.reserve(serviceItems.size());
    for (Equipement& e : serviceItems) allServices.push_back(std::make_shared<Equipement>(std::move(e)));
    allEquipementList.assignAll(std::move(all));
    allServiceList.assignAll(std::move(allServices));
    // Must come before the searches: search refills its texts only when their count differs from
    // the list's, so a reload with the same number of items would be searched in the old texts.
    indexCatalogue();
    searchEquipement(searchField.text());
    searchServices(searchField.text());
    logLine("equipementList " + std::to_string(equipementList.size()));
  } catch (const std::exception& e) {
    logError(errorText(e));
  }
  if (!self) co_return;
  AppLoadingOverlay::instance()->dismiss();
  equipementVendus();
}

// Rebuilds everything that names items by position, in list order. Only products enter the code
// and id maps, so a scan never finds a service.
void VenteController::indexCatalogue() {
  productSearch_ = SearchIndex{};
  serviceSearch_ = SearchIndex{};
  byCodeBar_.clear();
  byId_.clear();
  for (std::size_t i = 0; i < allEquipementList.size(); ++i) {
    const Equipement& e = *allEquipementList[i];
    productSearch_.texts.add(foldedProduct(e));
    // emplace keeps the first entry for a repeated key: with codes A, B, A the code A leads to
    // position 0, the first such product in the list.
    if (e.codeBar) byCodeBar_.emplace(*e.codeBar, i);
    if (e.id) byId_.emplace(*e.id, i);
  }
  for (const Item& e : allServiceList) serviceSearch_.texts.add(foldedService(*e));
  takeCartCandidates(allEquipementList, productCart_);
  takeCartCandidates(allServiceList, serviceCart_);
}

// The first entry has the id -1, which search takes as any category. The stored categories are
// added once both reads succeeded, so after a failure the list holds that entry alone.
QCoro::Task<> VenteController::getAllCategories() {
  const QPointer<VenteController> self(this);
  const std::shared_ptr<CategoryServices> services = categoryServices;
  std::vector<Category> categories{
      Category{.id = -1, .titre = "TOUTES", .categoryType = CategoryType::PRODUIT}};
  try {
    std::vector<Category> products = co_await services->findAllCategorysByType(CategoryType::PRODUIT);
    if (!self) co_return;
    std::vector<Category> servicesList =
        co_await services->findAllCategorysByType(CategoryType::SERVICE);
    if (!self) co_return;
    categories.insert(categories.end(), products.begin(), products.end());
    categories.insert(categories.end(), servicesList.begin(), servicesList.end());
  } catch (const std::exception& e) {
    logError(errorText(e));
  }
  if (!self) co_return;
  // The first assignment copies and the second one moves, so their order matters: swapped with the
  // move first, the other list would get an emptied vector.
  categoryList.assignAll(categories);
  categoryOptions.assignAll(std::move(categories));
  refreshApp();
}

price::Rates VenteController::rates() const {
  return price::ratesOf(*SessionState::shared()->currentStructure);
}

// Prices are computed from the cart's copies, so a quantity changed on a catalogue item counts
// only after equipementVendus has rebuilt the cart.
std::vector<price::Line> VenteController::cartLines() const {
  std::vector<price::Line> lines;
  lines.reserve(panier.size());
  for (const Equipement& e : panier) lines.push_back(price::lineOf(e));
  return lines;
}

// Notes the positions with at least one unit, ascending, along with the list's buffer address and
// size. equipementVendus compares these two to see whether the positions still belong to the list.
void VenteController::takeCartCandidates(const ObservableList<Item>& list, CartCandidates& into) {
  into.list = list.items().data();
  into.size = list.size();
  into.positions.clear();
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    if (list[i]->qteSelectionne.value_or(0) >= 1) into.positions.push_back(i);
  }
}

// Finds the item by pointer, not by id, and adds its position to the candidates. A free-sale line
// is in neither list and falls through, which does no harm because equipementVendus reads those
// lines in full. Positions are not taken out when a quantity drops to 0; the rebuild tests the
// quantity again.
void VenteController::noteInCart(const Item& item) {
  for (auto [list, cart] : {std::pair{&allEquipementList, &productCart_},
                            std::pair{&allServiceList, &serviceCart_}}) {
    const std::vector<Item>& items = list->items();
    const auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end()) continue;
    const auto i = static_cast<std::uint32_t>(at - items.begin());
    std::vector<std::uint32_t>& positions = cart->positions;
    const auto where = std::lower_bound(positions.begin(), positions.end(), i);
    // Keeps the positions ascending and without repeats: with {2, 7}, an item at 5 gives {2, 5,
    // 7}, and noting it again changes nothing. A repeat would put the same line in the cart twice.
    if (where == positions.end() || *where != i) positions.insert(where, i);
    return;
  }
}

// Rebuilds the cart from the quantities: products first, then services, then free-sale lines, each
// in list order rather than in the order they were added. It reads only the candidate positions,
// so an item whose quantity has just risen from 0 must go through noteInCart first. It then
// recomputes the amounts and may refill the received amount.
void VenteController::equipementVendus() {
  std::vector<Equipement> cart;
  for (auto [list, candidates] : {std::pair{&allEquipementList, &productCart_},
                                  std::pair{&allServiceList, &serviceCart_}}) {
    // A list replaced since its last indexing is read whole.
    if (candidates->list != list->items().data() || candidates->size != list->size()) {
      takeCartCandidates(*list, *candidates);
    }
    for (const std::uint32_t i : candidates->positions) {
      const Equipement& e = *(*list)[i];
      // The candidates may include items whose quantity has since gone back to 0, hence the second
      // test.
      if (e.qteSelectionne.value_or(0) >= 1) cart.push_back(record::copyWith(e));
    }
  }
  for (const Item& e : venteLibreList) {
    if (e->qteSelectionne.value_or(0) >= 1) cart.push_back(record::copyWith(*e));
  }
  panier.assignAll(std::move(cart));
  // With a total of 100 the field is filled with 100; if the cashier types 150, a rebuild that
  // still gives 100 keeps the 150, while a new total of 120 replaces it.
  const double total = computeFacture();
  // To the cent, so that the amount offered is never short of the total; an
  // amount typed for the same total is the cashier's.
  if (!filledTotal_ || price::compareCents(*filledTotal_, total) != 0) {
    filledTotal_ = total;
    reglementField.setText(plainAmount(total));
  }
  refreshApp();
}

// Takes a discount that cannot be read as none and shows no error, as it runs while the cashier is
// still typing; the refusal comes from amountsRead when the sale is saved.
double VenteController::computeFacture() {
  const price::Sale sale = price::saleOf(cartLines(), rates(), readAmount(remiseField.text()),
                                         montantRecu());
  montantTotal = sale.montantTotal;
  montantARendre = sale.montantARendre;
  return sale.montantTotal;
}

// The total of the lines with tax, without regard to the discount field, unlike montantTotal. The
// checks on saving use it as the upper limit of the discount.
double VenteController::getTotalFacturePrise() const {
  const std::vector<price::Line> lines = cartLines();
  return price::totalsOf(lines, rates()).withTax;
}

double VenteController::getRemisePrise() const {
  return price::discountOf(readAmount(remiseField.text()), getTotalFacturePrise(), rates());
}

double VenteController::getTotalHTFacturePrise() const {
  const std::vector<price::Line> lines = cartLines();
  return price::totalsOf(lines, rates()).beforeTax;
}

double VenteController::getMargeMateriel() const {
  const std::vector<price::Line> lines = cartLines();
  return price::totalsOf(lines, rates()).materialMargin;
}

double VenteController::getTotalFacturePriNormalService() const {
  const std::vector<price::Line> lines = cartLines();
  return price::totalsOf(lines, rates()).labour;
}

// Text that cannot be read counts as 0 here, so amountsRead has to run first wherever a typing
// error must not pass for nothing received.
double VenteController::montantRecu() const {
  return price::cents(readAmount(reglementField.text()).value_or(0));
}

void VenteController::beep() { SoundPlayer::current().play(kBeep); }

// Adds one unit of the product whose bar code or id is the scanned text, and answers whether it
// was added. When the text is the bar code of one product and the id of another, the one earlier
// in the list wins: positions 9 and 3 give 3.
QCoro::Task<bool> VenteController::searchScan(std::string code) {
  const QPointer<VenteController> self(this);
  std::optional<std::size_t> at;
  if (const auto hit = byCodeBar_.find(code); hit != byCodeBar_.end()) at = hit->second;
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), id);
  // The text must be exactly the id as it is written: "12ab" stops before its end, and "007" reads
  // as 7 but does not write back the same, so neither is taken as an id.
  if (error == std::errc() && end == code.data() + code.size() && std::to_string(id) == code) {
    if (const auto hit = byId_.find(id); hit != byId_.end()) {
      at = at ? std::min(*at, hit->second) : hit->second;
    }
  }
  if (!at || *at >= allEquipementList.size()) co_return false;
  // A copy of the shared pointer, so the item outlives a replacement of the list while
  // changeSelection is suspended.
  const Item product = allEquipementList[*at];
  logLine("queryParameters codeBar -> " + code);
  if (!co_await changeSelection(product, 1)) co_return false;
  // The unit is already stored at this point, so the answer is true even though the controller is
  // gone.
  if (!self) co_return true;
  // The code is kept once per unit added, so the list can hold it several times; phoneScan counts
  // on this and forgetScannedCode erases every copy.
  scannedCodes.push_back(code);
  refreshApp();
  if (auto menu = ServiceLocator::instance().find<MenuController>()) {
    menu->saleTotal = montantTotal();
  }
  co_return true;
}

// Moves an item's quantity by delta and rebuilds the cart; false means it was refused or failed,
// with the item left as it was. A free-sale line is changed here directly. For a catalogue item
// the store decides, and the record it returns overwrites the shared item, so the full and the
// shown lists both see it.
QCoro::Task<bool> VenteController::changeSelection(Item item, std::int64_t delta,
                                                   std::optional<std::string> reference) {
  const QPointer<VenteController> self(this);
  if (!item) co_return false;
  // A delta of 0 still goes to the store when it brings a catalogue item a reference other than
  // its codeNPIU.
  if (delta == 0 && (item->equipementType == EquipementType::SERVICE_DIRECT ||
                     !reference || reference == item->codeNPIU)) {
    // No count moves and nothing to store: the cart is made again all the same.
    equipementVendus();
    co_return true;
  }
  if (item->equipementType == EquipementType::SERVICE_DIRECT) {
    // A free-sale line lives in this sale only.
    const std::int64_t selected = item->qteSelectionne.value_or(0);
    // With 2 units selected, a delta of -3 is refused and leaves 2; a delta of -2 is accepted, and
    // the rebuild then drops the line from the cart.
    if (selected + delta < 0) {
      beep();
      co_return false;
    }
    item->qteSelectionne = selected + delta;
    noteInCart(item);
    equipementVendus();
    co_return true;
  }
  const std::shared_ptr<EquipementServices> services = equipementServices;
  std::optional<Equipement> stored;
  try {
    stored = co_await services->addToSelection(item->id.value_or(0), delta, std::move(reference));
  } catch (const std::exception& e) {
    logError("changeSelection " + errorText(e));
    if (self) CustomToast::errorToast();
    co_return false;
  }
  // Without the controller there is no cart to rebuild; the caller still learns whether the store
  // accepted the change.
  if (!self) co_return stored.has_value();
  if (!stored) {
    beep();
    co_return false;
  }
  *item = std::move(*stored);
  // Before the rebuild, which reads only noted positions and would miss an item going from 0 to 1.
  noteInCart(item);
  equipementVendus();
  co_return true;
}

// Filters `all` into `shown` and remembers the hits for the next keystroke. Going from "vi" to
// "vis" reads only the texts that held "vi", while going back to "v" searches the whole list
// again. A chosen category is applied first, then the text among its items.
void VenteController::search(const QString& text, const ObservableList<Item>& all,
                             ObservableList<Item>& shown, SearchIndex& index,
                             std::string (*foldItem)(const Equipement&)) {
  const std::string needle = text.toLower().toStdString();
  const std::int64_t categoryId = selectedCategory().id.value_or(-1);
  const bool anyCategory = categoryId == -1;
  // Nothing to filter, so no hits are worked out; marking the last ones invalid makes the next
  // search start from the full list.
  if (anyCategory && needle.empty()) {
    index.lastValid = false;
    shown.assignAll(all.items());
    return;
  }
  if (index.texts.size() != all.size()) {
    index.texts.clear();
    for (const Item& e : all) index.texts.add(foldItem(*e));
    // The remembered hits are positions in the texts just replaced, so they cannot be narrowed any
    // more.
    index.lastValid = false;
  }
  const void* list = all.items().data();
  // The last hits serve only for the same list buffer and category, and a needle that begins with
  // the last one. After a category was chosen without text the last needle is empty, and any
  // needle begins with it, so typing then narrows that category's items.
  const bool narrows = index.lastValid && index.lastList == list &&
                       index.lastCategory == categoryId && needle.starts_with(index.lastNeedle);
  FoldedTexts::Hits hits;
  if (narrows) {
    hits = needle == index.lastNeedle ? index.lastShown : index.texts.holding(needle, index.lastShown);
  } else if (anyCategory) {
    hits = index.texts.holding(needle);
  } else {
    for (std::uint32_t i = 0; i < all.size(); ++i) {
      if (all[i]->categoryId == categoryId) hits.positions.push_back(i);
    }
    if (!needle.empty()) hits = index.texts.holding(needle, hits);
  }
  const std::vector<std::uint32_t>& positions = hits.positions;
  index.lastValid = true;
  index.lastList = list;
  index.lastNeedle = needle;
  index.lastCategory = categoryId;
  // The same items as shown already: nothing to tell the views.
  const std::vector<Item>& current = shown.items();
  bool same = current.size() == positions.size();
  for (std::size_t i = 0; same && i < positions.size(); ++i) {
    // Compares the items by address: an item changed in place still counts as the same, and its
    // redraw is left to other signals.
    same = current[i].get() == all[positions[i]].get();
  }
  if (!same) {
    std::vector<Item> matches;
    matches.reserve(positions.size());
    for (const std::uint32_t i : positions) matches.push_back(all[i]);
    shown.assignAll(std::move(matches));
  }
  // Moved last because `positions` refers into hits and is read up to here.
  index.lastShown = std::move(hits);
}

void VenteController::searchEquipement(const QString& text) {
  search(text, allEquipementList, equipementList, productSearch_, &foldedProduct);
}

void VenteController::searchServices(const QString& text) {
  search(text, allServiceList, serviceList, serviceSearch_, &foldedService);
}

// The list gets a copy, then a fresh line with a new id takes its place, so two lines never share
// one. The cart is not rebuilt here; addVenteLibre does that.
void VenteController::addServiceDirect() {
  venteLibreList.add(std::make_shared<Equipement>(currentVenteLibre()));
  currentVenteLibre = newVenteLibre();
}

QCoro::Task<> VenteController::addNewEquipement() {
  const QPointer<VenteController> self(this);
  selectedTab = 0;
  // A local copy, since the member would be destroyed with the controller while the page is open.
  const PageOpener open = openPage;
  if (open) co_await open("/equipements/create");
  if (!self) co_return;
  // Once the page is done the catalogue is read again, so that an item created there shows up.
  startDetached(getAllEquipement(), "getAllEquipement");
}

QCoro::Task<> VenteController::addNewService() {
  const QPointer<VenteController> self(this);
  selectedTab = 1;
  const PageOpener open = openPage;
  if (open) co_await open("/services/create");
  if (!self) co_return;
  startDetached(getAllEquipement(), "getAllEquipement");
}

// Flipping the flag gives it a different value at each call, which is what makes it count as a
// change.
void VenteController::refreshApp() { refreshFlag = !refreshFlag(); }

// Resets the sale but not the quantities on the items. The caller must set those to 0 first, as
// saveCurrentDevis0 does, or the next rebuild would bring the old lines back into the cart.
void VenteController::cleanAll() {
  panier.clear();
  scannedCodes.clear();
  currentFacture = newFacture();
  remiseField.clear();
  reglementField.clear();
  filledTotal_ = 0.0;  // an empty cart leaves the emptied field as it is
  montantTotal = 0.0;
  montantARendre = 0.0;
  selectedTab = 0;
  emit saleReset();
  refreshApp();
  refresh();
}

void VenteController::refuse(const QString& reason) const {
  beep();
  AppLoadingOverlay::instance()->showError(trText(kRefusal) + QStringLiteral("\n") + reason);
}

// An empty field is accepted, as no amount; text that cannot be read is refused, since elsewhere
// it would silently count as 0 received or no discount. It stops at the first bad field, so one
// message is shown.
bool VenteController::amountsRead() const {
  for (const TextEditingController* typed : {&reglementField, &remiseField}) {
    if (!typed->text().trimmed().isEmpty() && !readAmount(typed->text())) {
      refuse(trText(XTextFieldText::kNoNumber));
      return false;
    }
  }
  return true;
}

// Stands before saveCurrentDevis0 and decides whether the discount needs approval. Without a
// discount the sale is stored straight away; with one, the dialog must first answer that a manager
// agreed.
QCoro::Task<> VenteController::saveCurrentDevis(QSize screenSize, bool avecFacture, bool isDevis,
                                                bool nonPaye) {
  // The sale button runs nothing more until the sale is stored or refused.
  const SaveHold hold = SaveHold::current();
  if (!amountsRead()) co_return;
  const QPointer<VenteController> self(this);
  const double remise = getRemisePrise();
  // Compared in cents, limits included: on a total of 50.00 a discount of 50.00 passes and 50.01
  // is refused. An empty cart skips this test and is left to the message of saveCurrentDevis0.
  if (!panier.empty() && (price::toCents(remise) < 0 ||
                          price::compareCents(remise, getTotalFacturePrise()) > 0)) {
    refuse(trText(kDiscountTooHigh));
    co_return;
  }
  if (price::toCents(remise) <= 0) {
    // The values are passed as arguments, not captured: a coroutine copies its parameters into its
    // own frame, while captures would die with this temporary lambda at the end of the statement.
    startDetached(
        [](QPointer<VenteController> c, bool a, bool d, bool n) -> QCoro::Task<> {
          if (c) co_await c->saveCurrentDevis0(a, d, n);
        }(self, avecFacture, isDevis, nonPaye),
        "saveCurrentDevis0");
    co_return;
  }
  beep();
  const ApprovalDialog dialog = approvalDialog;
  if (!dialog) co_return;
  // Holds the controller weakly, so a dialog that is still open after the controller is gone gets
  // a refusal.
  std::function<QCoro::Task<bool>(QString)> approve = [self](QString password) -> QCoro::Task<bool> {
    if (!self) co_return false;
    co_return co_await self->approveRemise(std::move(password));
  };
  const bool approved = co_await dialog(screenSize, std::move(approve));
  if (!self || !approved) co_return;
  // saveCurrentDevis0 takes the current hold when it starts; after the wait for the dialog, the
  // one of this sale has to be made current again.
  const SaveHold::Resume saving(hold);
  startDetached(
      [](QPointer<VenteController> c, bool a, bool d, bool n) -> QCoro::Task<> {
        if (c) co_await c->saveCurrentDevis0(a, d, n);
      }(self, avecFacture, isDevis, nonPaye),
      "saveCurrentDevis0");
}

// Answers whether the password belongs to one of the users with the role MANAGER or GERANT. No
// user list, no such user, or an error during the check all count as a refusal.
QCoro::Task<bool> VenteController::approveRemise(QString password) {
  const QPointer<VenteController> self(this);
  const std::shared_ptr<UserAccountServices> accounts = userAccountServices;
  UserListSource* users = UserListSource::current();
  if (!users || !accounts) co_return false;
  if (users->users().empty()) co_await users->getAllUser();
  if (!self) co_return false;
  // Looked up again because the list source may have changed while the users were loading.
  users = UserListSource::current();
  if (!users) co_return false;
  std::vector<UserAccount> managers;
  for (const UserAccount& u : users->users()) {
    if (u.role == UserRole::MANAGER || u.role == UserRole::GERANT) managers.push_back(u);
  }
  if (managers.empty()) co_return false;
  try {
    const std::optional<std::int64_t> approver =
        co_await accounts->verifyPassword(std::move(managers), password.toStdString());
    co_return approver.has_value();
  } catch (const std::exception& e) {
    logError(errorText(e));
    co_return false;
  }
}

// Checks the sale, builds the whole invoice before the one suspension, stores it, then resets the
// screen. An empty result means that it was refused or not stored, and the cart and fields stay as
// they were.
QCoro::Task<std::optional<Facture>> VenteController::saveCurrentDevis0(bool avecFacture,
                                                                       bool isDevis,
                                                                       bool nonPaye) {
  const SaveHold hold = SaveHold::current();
  const QPointer<VenteController> self(this);
  const std::shared_ptr<DevisFactureServices> factures = devisFactureServices;
  if (panier.empty()) {
    refuse(trText(kEmptyCart));
    co_return std::nullopt;
  }
  if (!amountsRead()) co_return std::nullopt;
  const double total = computeFacture();
  const double linesTotal = getTotalFacturePrise();
  const double remise = getRemisePrise();
  // Tested again although saveCurrentDevis did so, because the cart or the fields may have changed
  // while the approval dialog was open.
  if (price::toCents(remise) < 0 || price::compareCents(remise, linesTotal) > 0) {
    refuse(trText(kDiscountTooHigh));
    co_return std::nullopt;
  }
  const double recu = montantRecu();
  // A quote may be saved with any amount, but a sale needs the full total in the field, even one
  // marked unpaid: 80 received on a total of 100 is refused.
  if (!isDevis && price::compareCents(recu, total) < 0) {
    refuse(trText(kShortAmount));
    co_return std::nullopt;
  }
  AppLoadingOverlay::instance()->show(std::string());

  // References into the session, used only before the suspension below, as the session may change
  // during it.
  const Structure& structure = *SessionState::shared()->currentStructure;
  const UserAccount& user = *SessionState::shared()->currentUser;
  const DateTime now = Clock::now();
  // The paid amount is what was handed over, change included: 100 received on a total of 80 gives
  // 100 paid and 20 of change. An unpaid sale records 0 for both, whatever the field holds.
  const double paid = nonPaye ? 0.0 : std::max(0.0, recu);
  const double rest = price::restToPay(total, paid);
  const FactureStatus status = price::statusOf(rest, total);
  const double change =
      nonPaye ? 0.0 : (price::compareCents(recu, total) > 0 ? price::cents(recu - total) : 0.0);

  auto payment = std::make_shared<PayementHistorieEmbedded>(
      PayementHistorieEmbedded{.apiObjetId = structure.apiObjetId,
                               .montantTotal = total,
                               .montantPaye = paid,
                               .montantRestant = rest,
                               .payedAt = now});
  // Each line keeps the margin it was sold at, so that a later change of the
  // structure's margin never changes the invoice. Its rates are kept on this
  // device with it; elsewhere its tax rate reads back from the stored totals.
  const price::Rates saleRates = rates();
  auto lines = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>();
  for (const Equipement& e : panier) {
    // The cart line and the invoice line are different types; going through a map carries over the
    // fields they share.
    auto line =
        std::make_shared<EquipementEmbedded>(record::fromMap<EquipementEmbedded>(record::toMap(e)));
    line->margeProduit = price::marginOf(price::lineOf(e), saleRates);
    lines->push_back(std::move(line));
  }
  auto vendeur = std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(user)));
  // The seller is copied from the user's own record, so the password and tokens are taken out
  // before the copy is stored with the invoice.
  vendeur->password.reset();
  vendeur->accessToken.reset();
  vendeur->refreshToken.reset();

  // Works on a copy that keeps the reference and payment type chosen so far; if storing fails,
  // currentFacture is unchanged and can be saved again.
  Facture facture = currentFacture();
  facture.factureStatus = status;
  facture.client = std::make_shared<ClientEmbedded>(currentClient());
  facture.clientId = currentClient().id;
  facture.createAt = now;
  facture.dateDeLivraison = now;
  facture.documentLiee = std::make_shared<std::vector<std::shared_ptr<DocumentLieeEmbedded>>>();
  facture.equipements = lines;
  // These getters compute from the cart as it is now, so they must be read before cleanAll empties
  // it.
  facture.montantMainOeuvre = getTotalFacturePriNormalService();
  facture.montantMargeMateriel = getMargeMateriel();
  facture.montantRecu = paid;
  facture.montantRemis = change;
  facture.montantTotal = total;
  facture.montantTotalHt = getTotalHTFacturePrise();
  facture.remise = remise;
  facture.resteApayer = rest;
  facture.structureId = structure.id;
  facture.vendeur = vendeur;
  facture.vendeurId = user.id;
  facture.payementHistorie =
      std::make_shared<std::vector<std::shared_ptr<PayementHistorieEmbedded>>>(
          std::vector<std::shared_ptr<PayementHistorieEmbedded>>{payment});

  // The items sold with their units: the store counts the sale on its own
  // records, with the invoice.
  std::vector<Equipement> sold;
  for (const Equipement& line : panier) {
    if (line.qteSelectionne.value_or(0) != 0) sold.push_back(line);
  }

  try {
    const std::int64_t id = co_await factures->insertFactureVente(facture, sold, saleRates);
    facture.id = id;
  } catch (const std::exception& e) {
    logError(std::string("saveCurrentDevis ") + errorText(e));
    if (self) {
      AppLoadingOverlay::instance()->dismiss();
      CustomToast::errorToast(trText(kSaveFailed));
    }
    co_return std::nullopt;
  }
  // The sale is stored, so the invoice is returned even when there is no screen left to reset.
  if (!self) co_return facture;
  logLine("saveCurrentDevis " + std::to_string(facture.equipements->size()));

  // The catalogue's own records take the stored ones.
  for (const Equipement& item : sold) {
    for (const auto* list : {&allEquipementList, &allServiceList, &venteLibreList}) {
      for (const Item& e : *list) {
        if (e->id == item.id) *e = item;
      }
    }
  }
  // Must precede cleanAll's reset being followed by any rebuild: quantities left above 0 would put
  // the sold items into the next sale. Free-sale lines stay in their list at 0.
  for (const auto* list : {&allEquipementList, &allServiceList, &venteLibreList}) {
    for (const Item& e : *list) e->qteSelectionne = 0;
  }
  // The items were changed in place and the lists hold the same pointers, so the views have to be
  // told explicitly.
  equipementList.refresh();
  serviceList.refresh();
  venteLibreList.refresh();
  currentFacture.update([&](Facture& f) { f.factureStatus = status; });
  cleanAll();
  AppLoadingOverlay::instance()->dismiss();
  CustomToast::successToast({.message = trText(kSold)});
  emit saleSaved(static_cast<qint64>(facture.id.value_or(0)));

  // Uses the local invoice, since cleanAll has already put a new one in currentFacture. A quote is
  // previewed and a sale is printed; an empty hook does nothing.
  if (avecFacture) {
    const DocumentHook document = isDevis ? previewFacture : printTicket;
    if (document) document(facture);
  }
  co_return facture;
}

// Takes out all selected units of the item, which itself stays in the catalogue. If the change is
// refused, the scanned code is kept too, so that it still matches the cart.
QCoro::Task<bool> VenteController::withdrawItem(Item item,
                                                std::optional<std::string> reference) {
  const QPointer<VenteController> self(this);
  if (!item) co_return false;
  const std::int64_t selected = item->qteSelectionne.value_or(0);
  if (selected > 0 && !co_await changeSelection(item, -selected, std::move(reference))) {
    co_return false;
  }
  if (!self) co_return true;
  forgetScannedCode(*item);
  refreshApp();
  co_return true;
}

void VenteController::addVenteLibre() {
  addServiceDirect();
  equipementVendus();
  refreshApp();
  logLine("VenteLibreCard " + consoleText(currentVenteLibre()));
}

// Looks for the id among products, then services, then free-sale lines, and stops at the first
// list that holds it. The units are given back through changeSelection, and a refusal leaves the
// line in the cart.
QCoro::Task<> VenteController::removeLine(std::int64_t id) {
  const QPointer<VenteController> self(this);
  Item item;
  for (const auto* list : {&allEquipementList, &allServiceList, &venteLibreList}) {
    for (const Item& e : *list) {
      if (e->id == id) item = e;
    }
    if (item) break;
  }
  if (!item) {
    // A line without its catalogue record only leaves the cart.
    panier.removeWhere([id](const Equipement& line) { return line.id == id; });
    // Only the amounts are computed again; the received amount keeps the text it has.
    computeFacture();
    refreshApp();
    co_return;
  }
  const std::int64_t selected = item->qteSelectionne.value_or(0);
  if (selected > 0 && !co_await changeSelection(item, -selected)) co_return;
  if (!self) co_return;
  panier.removeWhere([id](const Equipement& line) { return line.id == id; });
  equipementVendus();
  refreshApp();
  forgetScannedCode(*item);
}

// Uses the bar code, or the id as text when there is none, and erases every copy, as each scanned
// unit added one. The next scan of the code then counts as a first scan.
void VenteController::forgetScannedCode(const Equipement& item) {
  const std::string code = item.codeBar && !item.codeBar->empty()
                               ? *item.codeBar
                               : std::to_string(item.id.value_or(0));
  std::erase(scannedCodes, code);
}

// The first scan of a code adds one unit; a later scan of the same code asks for a quantity
// instead and hands it to quantityStep.
QCoro::Task<> VenteController::phoneScan(std::string code) {
  const QPointer<VenteController> self(this);
  logLine("MobileScannerController ---------------> " + code);
  if (std::find(scannedCodes.begin(), scannedCodes.end(), code) != scannedCodes.end()) {
    CustomToast::toastKeybord([self, code](int n) {
      return self && self->quantityStep(code, n);
    });
    co_return;
  }
  // Kept before the suspension, so that a second scan arriving meanwhile is taken as a repeat.
  scannedCodes.push_back(code);
  std::string list;
  for (const std::string& c : scannedCodes) list += (list.empty() ? "" : ", ") + c;
  logLine("MobileScannerController 01 ---------------> [" + list + "]");
  // searchScan keeps the code again when it adds a unit.
  const bool added = co_await searchScan(code);
  if (!self) co_return;
  // For a code A the list goes from [A] to [A, A] inside searchScan, and back to [A] here.
  if (added) scannedCodes.pop_back();
  beep();
}

// Like phoneScan for repeated codes, but a first scan is sent on through the menu controller, and
// the total it answers becomes saleTotal; no unit is added to the cart here.
QCoro::Task<> VenteController::relayScan(std::string code) {
  const QPointer<VenteController> self(this);
  if (std::find(scannedCodes.begin(), scannedCodes.end(), code) != scannedCodes.end()) {
    CustomToast::toastKeybord([self, code](int n) {
      return self && self->quantityStep(code, n);
    });
    co_return;
  }
  scannedCodes.push_back(code);
  const std::shared_ptr<MenuController> menu = ServiceLocator::instance().find<MenuController>();
  double total = 0.0;
  if (menu) total = co_await menu->scanResultSend(code);
  if (menu) menu->saleTotal = total;
  if (!self) co_return;
  beep();
  std::string list;
  for (const std::string& c : scannedCodes) list += (list.empty() ? "" : ", ") + c;
  logLine("scannedCodes [" + list + "]");
}

// Adds n units to a product found by bar code among those shown at present. The answer true means
// that the change was started; the store may still refuse it later, in changeSelection.
bool VenteController::quantityStep(const std::string& code, std::int64_t n) {
  Item product;
  for (const Item& e : equipementList) {
    if (e->codeBar && *e->codeBar == code) {
      product = e;
      break;
    }
  }
  if (!product) {
    beep();
    AppLoadingOverlay::instance()->showError(QStringLiteral("Produit ") + QString::fromStdString(code) +
                                             QStringLiteral(" non enregistre"));
    return false;
  }
  // With 5 left, an initial quantity of 10 and 8 selected, n = 2 passes, while n = 3 would make 11
  // and is refused. A missing stock counts as 0 and refuses any n; a missing initial quantity sets
  // no limit.
  const std::int64_t selected = product->qteSelectionne.value_or(0);
  const std::int64_t left = product->qteRestante.value_or(0);
  // Never more than the stock left, nor above the initial quantity.
  if (n <= 0 || n > left ||
      (product->qteInitial && selected + n > *product->qteInitial)) {
    beep();
    AppLoadingOverlay::instance()->showError(trText(kQuantityRefused));
    return false;
  }
  const QPointer<VenteController> self(this);
  startDetached(
      [](QPointer<VenteController> c, Item item, std::int64_t units) -> QCoro::Task<> {
        // The second test of c comes after the suspension, during which the controller may have
        // been destroyed.
        if (c && co_await c->changeSelection(item, units) && c) c->refreshApp();
      }(self, product, n),
      "quantityStep");
  return true;
}

// factureShareAction returns the action to run, hence the second pair of parentheses that runs it
// at once.
void VenteController::shareFacture(const Facture& facture) const {
  factureShareAction(facture)();
}

}  // namespace zelvora
