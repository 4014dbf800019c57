#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/observable.h"
#include "core/page_controller.h"
#include "infrastructure/dal/store_report.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/user_account.h"
#include "domain/prices/price_rules.h"
#include "infrastructure/dal/services/category_services.h"
#include "infrastructure/dal/services/devis_facture_services.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/dal/services/user_account_services.h"
#include "presentation/core/text_editing_controller.h"
#include "presentation/vente/controllers/folded_texts.h"

namespace zelvora {

// Awaits an operation whose answer nobody needs (a card's tap, a scan): what
// startDetached runs.
inline QCoro::Task<> withoutAnswer(QCoro::Task<bool> operation) {
  co_await std::move(operation);
}

// The point of sale: the catalogue with its search, the free-sale lines, the
// cart and its prices, the client, the pending invoice, the amount fields and
// the checkout. The screens keep nothing of the sale: they read these
// members (each observable) and call these operations.
//
// A product's quantity in the sale being made is its own qteSelectionne, and
// its stock left (qteRestante) goes down as units are selected; both are
// stored at each change. The cart is rebuilt from every item selected.
class VenteController : public PageController {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<Equipement>;
  // The document that follows a sale (the 72 mm ticket printed directly, or
  // the A4 invoice preview with its share action); given the stored invoice.
  using DocumentHook = std::function<void(const Facture&)>;
  // Opens a named page and completes when it closes.
  using PageOpener = std::function<QCoro::Task<>(std::string route)>;
  // Asks a manager to approve a discount; completes with true once approved
  // (the dialog has closed). `approve` checks a typed password.
  using ApprovalDialog = std::function<QCoro::Task<bool>(
      QSize screenSize, std::function<QCoro::Task<bool>(QString password)> approve)>;

  static constexpr const char* kBeep = "qrc:/assets/audio/beep_caisse.wav";
  static constexpr const char* kRefusal = "Impossible d'éffectuer cet action.";
  static constexpr const char* kEmptyCart =
      "Cette facture ne contient aucun produit, service ou equipement.";
  static constexpr const char* kShortAmount =
      "Verifié que le montant récu est suppérieur ou égale au montant total";
  static constexpr const char* kDiscountTooHigh =
      "La remise ne peut pas dépasser le montant des articles.";
  static constexpr const char* kSaveFailed = "La vente n'a pas pu être enregistrée.";
  static constexpr const char* kSold = "Vente bien effectué";
  static constexpr const char* kShareText = "Ci joint votre facture de ";

  VenteController(std::shared_ptr<CategoryServices> categoryServices,
                  std::shared_ptr<DevisFactureServices> devisFactureServices,
                  std::shared_ptr<EquipementServices> equipementServices,
                  std::shared_ptr<UserAccountServices> userAccountServices);
  ~VenteController() override;

  // Loads the catalogue and the categories, installs the scan step in the
  // shell's scan hook and recomputes the totals at each change of the amount
  // fields.
  QCoro::Task<> onReady() override;
  // Reloads the products and services; the search and the category in force
  // (those their fields show) narrow them as before.
  QCoro::Task<> getAllEquipement();
  QCoro::Task<> getAllCategories();

  // Rebuilds the cart from the selected items, recomputes the totals, refills
  // "Reglement:" with the total to the cent when the total changed (so an
  // amount typed stays through a change that prices the cart the same), and
  // flips refreshFlag.
  void equipementVendus();
  // montantTotal and montantARendre from the cart and the two amount fields;
  // returns montantTotal.
  double computeFacture();
  double getTotalFacturePrise() const;
  double getRemisePrise() const;
  double getTotalHTFacturePrise() const;
  double getMargeMateriel() const;
  double getTotalFacturePriNormalService() const;
  // The amount received: "Reglement:" read as a number to the cent, else 0.
  double montantRecu() const;

  // One more unit of the product whose codeBar is `code`, or whose id written
  // in decimal is `code`; true when a unit was added. Services and free-sale
  // lines never match; a product without stock left plays the refusal sound.
  QCoro::Task<bool> searchScan(std::string code);
  // Moves `delta` units of a catalogue item into (or out of) the sale. A
  // stored item changes in the store, which reads its record in the write
  // transaction (never this page's copy); the item then takes the stored
  // record. A product never selects more units than its stock left, and a
  // quantity never goes below 0 (refusal sound, false). A failed write
  // leaves the item as it was and says so. `reference` becomes codeNPIU, with
  // a delta of 0 too (only the reference is then stored). Rebuilds the cart.
  QCoro::Task<bool> changeSelection(Item item, std::int64_t delta,
                                    std::optional<std::string> reference = std::nullopt);
  // Narrow equipementList / serviceList by the text and selectedCategory.
  void searchEquipement(const QString& text);
  void searchServices(const QString& text);
  // Adds currentVenteLibre to the sale and starts a new free-sale item.
  void addServiceDirect();
  QCoro::Task<> addNewEquipement();
  QCoro::Task<> addNewService();
  void refreshApp();
  // After a saved sale: empty cart, codes and amount fields, totals 0, tab 0,
  // a new pending invoice; the client, the texts and the catalogue stay.
  void cleanAll();

  // The four buttons of the invoice pane. A discount first needs a manager's
  // approval; then saveCurrentDevis0.
  QCoro::Task<> saveCurrentDevis(QSize screenSize, bool avecFacture, bool isDevis,
                                 bool nonPaye = false);
  // The save: the stored invoice, or nothing when it is refused or fails.
  QCoro::Task<std::optional<Facture>> saveCurrentDevis0(bool avecFacture, bool isDevis,
                                                        bool nonPaye = false);
  // True when the typed password is that of one of the structure's MANAGER
  // or GERANT accounts.
  QCoro::Task<bool> approveRemise(QString password);
  // The A4 preview's share action: the invoice to the client's WhatsApp.
  void shareFacture(const Facture& facture) const;

  // "Enlever" on a card: every unit selected goes back to the stock left and
  // the item's scanned code is forgotten.
  QCoro::Task<bool> withdrawItem(Item item, std::optional<std::string> reference = std::nullopt);
  // The free-sale card's "Ajouter": the current free-sale item joins the cart.
  void addVenteLibre();
  // The delete icon of a cart line: its units go back to the stock left (in
  // the catalogue and the store) and the line leaves the cart.
  QCoro::Task<> removeLine(std::int64_t id);
  // Takes every copy of the item's code (its codeBar, else its id in
  // decimal) out of scannedCodes, so that the next scan adds a unit again.
  void forgetScannedCode(const Equipement& item);
  // A code from the phone's camera into the phone's own sale: a code already
  // scanned in this sale opens the quantity keypad instead of adding a unit.
  QCoro::Task<> phoneScan(std::string code);
  // The keypad's quantity for a repeated code: n more units of the first
  // shown product with that codeBar, within its stock left and its initial
  // quantity (then changed as changeSelection does); false (beep and
  // message) otherwise.
  bool quantityStep(const std::string& code, std::int64_t n);
  // The phone as the desktop's scanner: a new code goes to the paired
  // desktop, whose sale total (0 when none answers) becomes the shell's
  // saleTotal; a repeated code opens the keypad as in phoneScan.
  QCoro::Task<> relayScan(std::string code);
  static constexpr const char* kQuantityRefused = "Quantite null ou stock epuise";

  // The store's report: the catalogue items it changed take the stored
  // records (the same shared items, so cards and cart follow), new ones join
  // and deleted ones leave; an emptied store empties the page. The cart is
  // rebuilt when a changed item is or was in it. A stored change of the
  // current structure prices the cart again and redraws the page; "Reglement:"
  // is refilled only when that changes the total (a tax or margin, not a name
  // or a logo).
  void applyStoreChanges(const StoreReport& changes);

  // A new free-sale item, walk-in client and pending invoice, as at creation.
  static Equipement newVenteLibre();
  static ClientEmbedded clientDivers();
  static Facture newFacture();

  ObservableList<Category> categoryList;
  ObservableList<Category> categoryOptions;
  Observable<Category> selectedCategory;
  ObservableList<Item> allEquipementList;
  ObservableList<Item> equipementList;
  ObservableList<Item> allServiceList;
  ObservableList<Item> serviceList;
  ObservableList<Item> venteLibreList;
  std::vector<std::string> scannedCodes;
  ObservableList<Equipement> panier;
  Observable<bool> refreshFlag{false};
  Observable<int> selectedTab{0};
  Observable<Equipement> currentVenteLibre;
  Observable<ClientEmbedded> currentClient;
  Observable<Facture> currentFacture;
  TextEditingController remiseField;
  TextEditingController reglementField;
  TextEditingController searchField;
  TextEditingController categoryField;
  Observable<double> montantTotal{0.0};
  Observable<double> montantARendre{0.0};

  // Set when the application is put together (the documents, the approval
  // dialog, page opening); unset hooks do nothing, and without an approval
  // dialog a discount is refused.
  DocumentHook printTicket;     // "Vendre avec facture"
  DocumentHook previewFacture;  // the two quote buttons
  ApprovalDialog approvalDialog;
  PageOpener openPage;

  const std::shared_ptr<CategoryServices> categoryServices;
  const std::shared_ptr<DevisFactureServices> devisFactureServices;
  const std::shared_ptr<EquipementServices> equipementServices;
  const std::shared_ptr<UserAccountServices> userAccountServices;

 signals:
  // These catalogue items changed in place (their cards are drawn again).
  void itemsChanged(const std::vector<std::int64_t>& ids);
  // cleanAll ran: the phone layout scrolls its page strip back to the start.
  void saleReset();
  // A save ended with this stored invoice.
  void saleSaved(qint64 factureId);

 private:
  std::vector<price::Line> cartLines() const;
  price::Rates rates() const;
  void refuse(const QString& reason) const;
  // The payment and the discount typed read as numbers or are empty; else
  // the sale is refused (a text that reads as no number is never taken as none).
  bool amountsRead() const;
  // A list's search texts (kept from the last load) and what its last search
  // showed, which a longer text of the same category only narrows.
  struct SearchIndex {
    FoldedTexts texts;
    bool lastValid = false;
    const void* lastList = nullptr;
    std::string lastNeedle;
    std::int64_t lastCategory = 0;
    FoldedTexts::Hits lastShown;
  };
  void search(const QString& text, const ObservableList<Item>& all, ObservableList<Item>& shown,
              SearchIndex& index, std::string (*foldItem)(const Equipement&));
  void indexCatalogue();
  static void beep();

  SearchIndex productSearch_;
  SearchIndex serviceSearch_;
  // Positions in a catalogue list of every item that may be in the cart (a
  // superset: taken at each indexing, added to at each change of selection),
  // so that rebuilding the cart reads those items only.
  struct CartCandidates {
    const void* list = nullptr;
    std::size_t size = 0;
    std::vector<std::uint32_t> positions;
  };
  static void takeCartCandidates(const ObservableList<Item>& list, CartCandidates& into);
  void noteInCart(const Item& item);
  CartCandidates productCart_;
  CartCandidates serviceCart_;
  // Position in allEquipementList of the first product of each codeBar and id.
  std::unordered_map<std::string, std::size_t> byCodeBar_;
  std::unordered_map<std::int64_t, std::size_t> byId_;
  bool listening_ = false;
  // The total "Reglement:" was last filled with; none before the first fill.
  std::optional<double> filledTotal_;
};

}  // namespace zelvora
