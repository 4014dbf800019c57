// Every page a manager reaches from the menu, filled with long names, large
// amounts and the currency "FCFA" ("Franc CFA" where names show), at 851 x 650,
// 1280 x 800, 1366 x 900 and on a phone (390 x 844): no label, button, field or
// pane reaches past what shows of the widgets it sits in, no painted text
// (cards, tables) is shortened with an ellipsis, except the few user texts
// listed below whose design is to shorten, and no text is drawn smaller than
// 11 px. The same holds for the pop-ups: the lists of the drop-downs (each
// within the window, its rows whole), and at the point of sale the client
// list, the category suggestions and the add-item pop-over; the sale's totals
// show whole with an empty cart, and from 1280 x 800 up the whole side menu
// shows. Pictures of each page at each size go to <build>/screenshots/.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QAbstractItemView>
#include <QListWidget>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/feature_pages.h"
#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/depense.h"
#include "domain/models/devis.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/prices/price_rules.h"
#include "domain/models/fourniseur.h"
#include "domain/models/notes.h"
#include "domain/models/presence.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "core/platform.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/date_format.h"
#include "presentation/main/drawer_list_tile.h"
#include "presentation/main/menu_fixture.h"
#include "presentation/main/permanent_controllers.h"
#include "presentation/main/screen_frame.h"
#include "presentation/main/select_client_facture.h"
#include "presentation/main/side_menu.h"
#include "presentation/core/components/add_equipement_or_service.h"
#include "presentation/core/popover.h"
#include "presentation/core/x_auto_complete_base.h"
#include "presentation/core/x_drop_down_base.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/vente/vente_screen.h"
#include "support/run_task.h"
#include "support/geometry_checks.h"

#ifndef ZELVORA_SCREENSHOT_DIR
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

// User texts longer than any card can hold: a card shortens them on one line
// by design (the whole text is on the record's own page).
const char* const kLongProductName =
    "Ensemble brodé trois pièces en bazin riche, coloris indigo et or, taille unique";
const char* const kLongDescription =
    "Finitions main, livré avec housse de protection, retouches offertes pendant trois mois "
    "après l'achat, sur présentation de la facture";
const char* const kLongEmail = "service.commercial.afrique-centrale@tissus-et-merveilles-douala.com";
const char* const kLongAddress =
    "Immeuble Les Cocotiers, 3e étage, porte 12, boulevard de la Liberté, Akwa, Douala";
// A client's name that pickers and fields show whole.
const char* const kLongClient = "Entreprise Batiment Moderne Bonaberi SARL";

// What may be shortened: names and descriptions the user typed, whatever
// their length (a card gives them the room left beside its figures and
// buttons). Figures (amounts, quantities, phone numbers, dates), headings,
// buttons and field labels never are.
std::vector<QString> shortenedByDesign() {
  std::vector<QString> texts;
  for (const char* text :
       {kLongProductName, kLongDescription, kLongEmail, kLongAddress, kLongClient,
        "Wax hollandais 6 yards",
        "Coton imprimé", "Retouche ourlet et ajustement de la taille",
        "Établissements Tchoumi et Frères Import-Export", "Jean-Baptiste Emmanuel Mbarga Atangana",
        "Christelle Ngo Bassong Epse Kamga", "Marie-Thérèse Eyenga Ondoua",
        "Tissus et pagnes imprimés", "Atelier Soleil Couture et Confection",
        "Boutique Marché Central Yaoundé",
        "Fil à coudre polyester", "Loyer de l'atelier et de la boutique du marché central"}) {
    texts.push_back(QString::fromUtf8(text));
  }
  return texts;
}

// The smallest text anyone is asked to read.
constexpr double kSmallestPixels = 11;

struct DrawnText {
  QString text;
  double pixels = 0;  // the height of its font on the page
};

// Records every text drawn, by any widget or card delegate, with its size.
class TextRecorderEngine : public QPaintEngine {
 public:
  TextRecorderEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    const QFont font = item.font();
    double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    if (painter()) pixels *= std::sqrt(std::abs(painter()->combinedTransform().determinant()));
    drawn.push_back({item.text(), pixels});
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<DrawnText> drawn;
};

class TextRecorder : public QPaintDevice {
 public:
  explicit TextRecorder(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<DrawnText>& drawn() const { return engine_.drawn; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
  mutable TextRecorderEngine engine_;
};

// A shortened text is allowed when what shows of it lies in one of the texts
// shortened by design. A painter may hand a line over in pieces (a word, a
// space, the ellipsis): a short piece is judged with the pieces before it.
bool shortenedOnPurpose(const std::vector<DrawnText>& drawn, std::size_t at) {
  const auto allowed = [](const QString& head) {
    for (const QString& full : shortenedByDesign()) {
      if (full.contains(head)) return true;
    }
    return false;
  };
  QString head = drawn[at].text.left(drawn[at].text.indexOf(QChar(0x2026)));
  for (std::size_t back = at; head.trimmed().size() < 12 && back > 0 && at - back < 8; --back) {
    const QString longer = drawn[back - 1].text + head;
    if (!allowed(longer.trimmed())) break;
    head = longer;
  }
  head = head.trimmed();
  return head.size() >= 4 && allowed(head);
}

// The scroll area whose view `a` is, or null.
const QAbstractScrollArea* viewOf(const QWidget* a) {
  const auto* area = a->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(a->parentWidget())
                                       : nullptr;
  return area && area->viewport() == a ? area : nullptr;
}

// "" when `w` shows wholly: every widget it sits in clips it. Past a view that
// scrolls up and down, height is judged only when `whole` asks for it (what
// lies below the fold scrolls into view); the content of a view that pages
// sideways is judged by its parts.
std::string cutBy(const QWidget* w, const QWidget* root, bool whole = false) {
  const QRect own(w->mapTo(root, QPoint(0, 0)), w->size());
  bool height = true;
  for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
    const QAbstractScrollArea* view = viewOf(a);
    if (view && w->parentWidget() == a && view->horizontalScrollBar()->maximum() > 0) return {};
    if (view && view->verticalScrollBar()->maximum() > 0 && !whole) height = false;
    const QRect area(a->mapTo(root, QPoint(0, 0)), a->size());
    const bool wide = own.left() < area.left() || own.right() > area.right();
    const bool high = own.top() < area.top() || own.bottom() > area.bottom();
    if (wide || (high && height)) {
      return test::describe(w) + " at " + test::rectText(own) + " is cut by " + test::describe(a) +
             " at " + test::rectText(area);
    }
    if (a == root) break;
  }
  return {};
}

// What a scroll area hides: rows wider than the list, or content below the
// fold without a scroll bar telling that there is more.
std::string hiddenBy(const QAbstractScrollArea* area) {
  if (qobject_cast<const QAbstractItemView*>(area) && area->horizontalScrollBar()->maximum() > 0) {
    return test::describe(area) + " is " + std::to_string(area->horizontalScrollBar()->maximum()) +
           " px narrower than its rows";
  }
  const QScrollBar* bar = area->verticalScrollBar();
  if (bar->maximum() > 0 && !bar->isVisibleTo(area)) {
    return test::describe(area) + " hides " + std::to_string(bar->maximum()) +
           " px of its content with no scroll bar";
  }
  return {};
}

// Every text `root` draws, shown or painted.
std::vector<QString> drawnTexts(QWidget* root) {
  TextRecorder recorder(root->size());
  root->render(&recorder);
  std::vector<QString> texts;
  for (const DrawnText& d : recorder.drawn()) texts.push_back(d.text);
  return texts;
}

std::vector<std::string> pageProblems(QWidget* root) {
  std::vector<std::string> problems;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(root) || w->size().isEmpty()) continue;
    // Out of sight (scrolled away, or in a closed drawer): nothing to read there.
    if (w->visibleRegion().isEmpty()) continue;
    if (std::string cut = cutBy(w, root); !cut.empty()) problems.push_back(cut);
    if (std::string over = test::overflow(w); !over.empty()) problems.push_back(over);
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
      if (std::string hidden = hiddenBy(area); !hidden.empty()) problems.push_back(hidden);
    }
    // The menu's entry of the open page is in view.
    if (const auto* tile = qobject_cast<const DrawerListTile*>(w); tile && tile->isSelected()) {
      if (std::string cut = cutBy(w, root, true); !cut.empty()) problems.push_back(cut);
    }
  }
  TextRecorder recorder(root->size());
  root->render(&recorder);
  std::set<QString> seen;
  const std::vector<DrawnText>& drawn = recorder.drawn();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const QString& text = drawn[i].text;
    if (drawn[i].pixels < kSmallestPixels - 0.01 && !text.trimmed().isEmpty() &&
        seen.insert(text).second) {
      problems.push_back("drawn at " + std::to_string(drawn[i].pixels) + " px: \"" +
                         text.toStdString() + "\"");
    }
    if (!text.contains(QChar(0x2026)) || shortenedOnPurpose(drawn, i)) continue;
    if (seen.insert(text).second) {
      problems.push_back("painted shortened: \"" + text.toStdString() + "\"");
    }
  }
  return problems;
}

class EveryPageSizeTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    AppFonts::install();
    MenuFixture::SetUp();
    registerFeaturePages(registry);
    registerPermanentControllers();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
    window->setPalette(palette);
    seed();
  }

  // Today at `hour`, or at midnight while that hour is still to come: the lists end at the
  // present moment, so a record of later today would not be listed yet.
  static DateTime today(int hour = 9) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    return DateTime::local(d.year(), d.month(), d.day(), now.time().hour() < hour ? 0 : hour);
  }

  template <class T, class... A>
  static record::RefList<T> refs(A... items) {
    return std::make_shared<std::vector<std::shared_ptr<T>>>(
        std::vector<std::shared_ptr<T>>{std::make_shared<T>(items)...});
  }

  template <class T>
  void put(T record) {
    db->collection<T>().put(record);
  }

  // Long names, large amounts and every kind of record a manager's pages show.
  void seed() {
    const DateTime at = today();
    const Structure shop{
        .id = kStructureId, .apiObjetId = "S10", .email = "+237 699 12 34 56",
        .name = "Atelier Soleil Couture et Confection", .slogan = "Le sur-mesure à votre porte",
        .margeProduit = 12.5, .tva = 19.25, .remise = 5, .alertStock = 3,
        .factureBottomText = "Merci de votre confiance", .structureNUI = "M012345678901Z",
        .structureNC = "RC/DLA/2024/B/1234", .boitePostal = "BP 12345 Douala",
        .societeType = "SARL", .currencyName = "Franc CFA", .currencyCode = "FCFA",
        .currencyFlag = "CM", .adresse = kLongAddress, .createAt = at};
    put(shop);
    state->updateSessionStructureInfo(shop);
    put(Structure{.id = 11, .apiObjetId = "S11",
                                              .name = "Boutique Marché Central Yaoundé",
                                              .societeType = "Entreprise individuelle",
                                              .adresse = "Avenue Kennedy, Yaoundé", .createAt = at});
    const UserAccount team[] = {
        {.id = kUserId, .apiObjetId = kAccount, .phone = "+237 699 12 34 56",
         .structureId = kStructureId, .firstName = "Awa", .lastName = "Ndiaye",
         .role = UserRole::MANAGER, .color = "#FF1E88E5", .createAt = at,
         .structureListIds = std::make_shared<std::vector<std::int64_t>>(
             std::vector<std::int64_t>{kStructureId, 11})},
        {.id = 2, .apiObjetId = "U2", .phone = "+237 677 98 76 54", .structureId = kStructureId,
         .firstName = "Jean-Baptiste Emmanuel", .lastName = "Mbarga Atangana",
         .role = UserRole::GERANT, .color = "#FF43A047", .createAt = at},
        {.id = 3, .apiObjetId = "U3", .phone = "+237 655 00 11 22", .structureId = kStructureId,
         .firstName = "Christelle", .lastName = "Ngo Bassong Epse Kamga",
         .role = UserRole::EMPLOYER, .color = "#FFE53935", .createAt = at}};
    for (const UserAccount& u : team) put(u);
    state->updateUsersSessionInfo(team[0]);

    const Category categories[] = {
        {.id = 1, .structureId = kStructureId, .titre = "Tissus et pagnes imprimés",
         .description = "Wax, bazin, kita et soie", .qteItem = 1234, .maxItem = 99999,
         .categoryType = CategoryType::PRODUIT, .createAt = at},
        {.id = 2, .structureId = kStructureId, .titre = "Retouches et ajustements",
         .qteItem = 12, .categoryType = CategoryType::SERVICE, .createAt = at},
        {.id = 3, .structureId = kStructureId, .titre = "Mètre linéaire",
         .categoryType = CategoryType::UNITE, .createAt = at}};
    for (const Category& c : categories) put(c);

    const Fourniseur supplier{.id = 1, .apiObjetId = "F1", .phone = "+237 699 88 77 66",
                              .structureId = kStructureId,
                              .nom = "Établissements Tchoumi et Frères Import-Export",
                              .adresse = kLongAddress, .createAt = at};
    put(supplier);
    put(Fourniseur{.id = 2, .apiObjetId = "F2", .phone = "+237 6 99",
                                                .structureId = kStructureId, .nom = "Mercerie du Port",
                                                .adresse = "Bonabéri", .createAt = at});

    std::vector<Equipement> products{
        {.id = 1, .apiObjetId = "E1", .codeBar = "6001234567890", .structureId = kStructureId,
         .fourniseurId = 1, .categoryId = 1, .name = kLongProductName, .qteInitial = 125000,
         .qteRestante = 123456, .qteAlertStock = 10, .nbreVente = 4321,
         .description = kLongDescription, .category = "Tissus et pagnes imprimés", .unite = "pce",
         .prix = 12345678.50, .margeProduit = 12.5, .equipementType = EquipementType::PRODUIT,
         .createAt = at},
        {.id = 6, .apiObjetId = "E6", .codeBar = "6009876543210", .structureId = kStructureId,
         .categoryId = 1, .name = "Wax hollandais 6 yards", .qteInitial = 1200, .qteRestante = 1200,
         .qteAlertStock = 5, .description = "Coton imprimé", .category = "Tissus et pagnes imprimés",
         .unite = "mètre", .prix = 1200000, .margeProduit = 10,
         .equipementType = EquipementType::PRODUIT, .createAt = at},
        {.id = 3, .apiObjetId = "E3", .structureId = kStructureId, .categoryId = 1,
         .name = "Fil à coudre polyester", .qteInitial = 40, .qteRestante = 2, .qteAlertStock = 5,
         .unite = "bobine", .prix = 4000.75, .equipementType = EquipementType::PRODUIT,
         .createAt = at},
        {.id = 4, .apiObjetId = "E4", .structureId = kStructureId, .categoryId = 2,
         .name = "Retouche ourlet et ajustement de la taille", .description = "Sous 48 heures",
         .category = "Retouches et ajustements", .prix = 1234567.50,
         .equipementType = EquipementType::SERVICE, .createAt = at},
        {.id = 5, .apiObjetId = "E5", .structureId = kStructureId, .categoryId = 2,
         .name = "Confection robe de cérémonie", .prix = 250000,
         .equipementType = EquipementType::SERVICE, .createAt = at},
        {.id = 2, .apiObjetId = "E2", .codeBar = "5449000000996", .structureId = kStructureId,
         .categoryId = 1, .name = "Coca-Cola 33 cl", .qteInitial = 240, .qteRestante = 120,
         .qteAlertStock = 24, .unite = "canette", .prix = 123456789.50,
         .equipementType = EquipementType::PRODUIT, .createAt = at}};
    for (const Equipement& e : products) put(e);

    auto lines = [&](double qty) {
      EquipementEmbedded a{.id = 1, .name = kLongProductName, .qteSelectionne = 12,
                           .unite = "pce", .prix = 12345678.50, .margeProduit = 12.5,
                           .equipementType = EquipementType::PRODUIT};
      EquipementEmbedded b{.id = 4, .name = "Retouche ourlet et ajustement de la taille",
                           .qteSelectionne = static_cast<std::int64_t>(qty), .prix = 1234567.50,
                           .equipementType = EquipementType::SERVICE};
      return refs<EquipementEmbedded>(a, b);
    };
    const ClientEmbedded buyer{.id = 1, .nomComplet = "Marie-Thérèse Eyenga Ondoua",
                               .email = "mt.eyenga@example.cm", .telephone = "+237 699 00 00 01"};
    // Totals as a sale stores them: the sums of the lines.
    std::vector<price::Line> priced;
    const auto sold = lines(3);
    for (const auto& line : *sold) priced.push_back(price::lineOf(*line));
    const price::Totals totals = price::totalsOf(priced, price::ratesOf(shop));
    for (int i = 0; i < 3; ++i) {
      const double total = totals.withTax;
      const double rest = i == 0 ? 0 : i == 1 ? 12345678.50 : total;
      Facture f{.id = 100 + i, .apiObjetId = "FA" + std::to_string(i),
                .structureId = kStructureId, .reference = "FAC-2024-00012" + std::to_string(i),
                .clientId = 1, .vendeurId = kUserId, .montantTotal = total,
                .montantTotalHt = totals.beforeTax, .resteApayer = rest,
                .montantRecu = total - rest, .montantRemis = 0, .remise = 0,
                .factureStatus = rest <= 0        ? FactureStatus::PAYE
                                 : rest < total ? FactureStatus::AVANCES
                                                : FactureStatus::NON_PAYE,
                .payementType = PayementType::ESPECE, .createAt = at.addSeconds(-3600 * i),
                .updateAt = at};
      f.client = std::make_shared<ClientEmbedded>(buyer);
      f.vendeur = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
          .id = kUserId, .firstName = "Awa", .lastName = "Ndiaye", .role = UserRole::MANAGER});
      f.equipements = lines(3);
      f.payementHistorie = refs<PayementHistorieEmbedded>(PayementHistorieEmbedded{
          .montantTotal = total, .montantPaye = total - rest, .montantRestant = rest, .payedAt = at});
      put(f);
    }
    Devis quote{.id = 1, .apiObjetId = "D1", .structureId = kStructureId, .clientId = 1,
                .label = "Tenues du mariage Eyenga", .reference = "DEV-2024-000123",
                .description = "Douze tenues assorties", .devisStatus = DevisStatus::NON_SIGNE,
                .montantTotal = 123456789.50, .montantEquipement = 112345678.50,
                .montantMainOeuvre = 11111111, .createAt = at, .updateAt = at};
    quote.client = std::make_shared<ClientEmbedded>(buyer);
    quote.equipements = lines(1);
    put(quote);

    const Client clients[] = {
        {.id = 1, .apiObjetId = "C1", .structureId = kStructureId,
         .nomComplet = "Marie-Thérèse Eyenga Ondoua", .email = kLongEmail,
         .telephone = "+237 699 00 00 01", .clientType = ClientType::ENTREPRISE, .createAt = at},
        {.id = 2, .apiObjetId = "C2", .structureId = kStructureId, .nomComplet = "Paul Ekane",
         .telephone = "+237 677 00 00 02", .clientType = ClientType::PARTICULIER, .createAt = at},
        {.id = 3, .apiObjetId = "C3", .structureId = kStructureId,
         .nomComplet = kLongClient, .telephone = "+237 699 45 67 89",
         .clientType = ClientType::ENTREPRISE, .createAt = at}};
    for (const Client& c : clients) put(c);

    Commande order{.id = 1, .apiObjetId = "CO1", .structureId = kStructureId,
                   .userAccountId = kUserId, .fourniseurAccountId = 1,
                   .commandeStatus = CommandeStatus::EN_COURS, .montantTotal = 12345678.50,
                   .createAt = at, .updateAt = at};
    order.fourniseurAccount = std::make_shared<FourniseurEmbedded>(FourniseurEmbedded{
        .id = 1, .phone = supplier.phone, .nom = supplier.nom, .adresse = supplier.adresse});
    order.userAccount = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
        .id = kUserId, .firstName = "Awa", .lastName = "Ndiaye", .role = UserRole::MANAGER});
    order.equipements = lines(2);
    put(order);

    const Depense expenses[] = {
        {.id = 1, .apiObjetId = "DE1", .structureId = kStructureId, .neededByAccountId = 2,
         .label = "Loyer de l'atelier et de la boutique du marché central",
         .commentaire = "Trimestre complet, reçu demandé au bailleur",
         .depenseType = DepenseType::LOYER, .depenseState = DemandeDepenseState::EN_ATTENTTE,
         .recurrencePeriod = RecurrencePeriod::MENSUELLE, .sommeDepense = 12345678.50,
         .createAt = at, .updateAt = at},
        {.id = 2, .apiObjetId = "DE2", .structureId = kStructureId, .label = "Électricité",
         .depenseType = DepenseType::FACTURE, .depenseState = DemandeDepenseState::VALIDE,
         .recurrencePeriod = RecurrencePeriod::AUCUNE, .sommeDepense = 45000,
         .createAt = at, .updateAt = at}};
    for (const Depense& d : expenses) put(d);

    Tache task{.id = 1, .apiObjetId = "T1", .structureId = kStructureId, .clientId = 1,
               .employeAccountId = 3, .createAccountId = kUserId,
               .label = "Essayage des tenues du mariage Eyenga",
               .reference = "TAC-2024-000045", .description = "Prévoir les retouches sur place",
               .isAllDay = false, .tacheStatus = TacheStatus::EN_COURS,
               .startAt = at, .endAt = at.addSeconds(3 * 3600), .createAt = at, .updateAt = at};
    task.client = std::make_shared<ClientEmbedded>(buyer);
    task.employeAccount = std::make_shared<UserAccountEmbedded>(UserAccountEmbedded{
        .id = 3, .firstName = "Christelle", .lastName = "Ngo Bassong Epse Kamga",
        .role = UserRole::EMPLOYER});
    put(task);

    put(Notes{
        .id = 1, .apiObjetId = "N1", .structureId = kStructureId,
        .note = "Rappeler Mme Eyenga pour l'essayage final et confirmer la livraison des douze "
                "tenues avant samedi",
        .userAccountId = kUserId, .createAt = at, .updateAt = at});

    put(Catalogue{.id = 1, .apiObjetId = "CA1",
                                              .structureId = kStructureId, .isPublic = true,
                                              .label = "Collection mariage saison sèche",
                                              .createAt = at});

    put(Presence{.id = 1, .apiObjetId = "P1",
                                            .structureId = kStructureId, .userAccountId = 3,
                                            .heureCumuleDuJour = 7.5, .heureCumuleDuMois = 123.25,
                                            .checkInAdresse = kLongAddress,
                                            .checkInAt = today(8), .createAt = today(8)});
    idle();
    test::runTask(menu->getAllClient());
    idle();
  }

  void sized(QSize size, bool phone) {
    Platform::setKind(phone ? PlatformKind::phone : PlatformKind::desktop);
    window->resize(size);
    pages->setGeometry(window->rect());
  }

  void shoot(const QString& name) {
    test::settle();
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/" + name + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
  }

  // The point of sale with a sale under way: a long line and a service.
  void fillCart() {
    auto vente = ServiceLocator::instance().find<VenteController>();
    ASSERT_NE(vente, nullptr);
    if (!vente->panier.empty()) return;
    const auto item = [&](std::int64_t id) -> VenteController::Item {
      for (const auto& list : {&vente->allEquipementList, &vente->allServiceList}) {
        for (const VenteController::Item& e : *list) {
          if (e->id == id) return e;
        }
      }
      return nullptr;
    };
    for (const auto& [id, quantity] : {std::pair{1, 12}, std::pair{4, 3}}) {
      const VenteController::Item e = item(id);
      ASSERT_NE(e, nullptr) << id;
      EXPECT_TRUE(test::runTask(vente->changeSelection(e, quantity))) << id;
    }
    idle();
  }

  // How far the shown side menu (the column's, or the drawer's) must scroll to show its last entry.
  int menuOverflow() const {
    int most = 0;
    for (const SideMenu* m : window->findChildren<SideMenu*>()) {
      if (!m->isVisibleTo(window.get()) || m->isMin()) continue;
      for (const QScrollArea* area : m->findChildren<QScrollArea*>()) {
        most = std::max(most, area->verticalScrollBar()->maximum());
      }
    }
    return most;
  }

  void check(const std::string& what, const QString& picture) {
    EXPECT_EQ(test::joined(pageProblems(window.get())), "") << what;
    shoot(picture);
  }

  // A list that opens in its own window: within the main window, every row
  // whole without scrolling sideways, and a few rows shown without scrolling.
  void checkPopup(const std::string& what, QAbstractItemView* list, const QString& picture) {
    test::settle();
    QWidget* popup = list->window();
    std::vector<std::string> problems = pageProblems(popup);
    const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect own(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    if (!inWindow.contains(own)) {
      problems.push_back("the list at " + test::rectText(own) + " leaves the window at " +
                         test::rectText(inWindow));
    }
    const int rows = list->model()->rowCount();
    if (rows <= 6 && list->verticalScrollBar()->maximum() > 0) {
      problems.push_back("the list of " + std::to_string(rows) + " rows scrolls " +
                         std::to_string(list->verticalScrollBar()->maximum()) + " px");
    }
    EXPECT_EQ(test::joined(problems), "") << what;
    const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
    EXPECT_TRUE(popup->grab().save(dir + "/" + picture + ".png"));
  }

  // Every drop-down of the page, its list opened in turn.
  void checkDropDowns(const std::string& where, const QString& picture) {
    int n = 0;
    for (XDropDownBase* field : window->findChildren<XDropDownBase*>()) {
      if (!field->isVisibleTo(window.get()) || field->visibleRegion().isEmpty()) continue;
      field->showPopup();
      test::settle();
      if (QListWidget* list = field->popupList()) {
        checkPopup("the list of " + test::describe(field) + " on " + where, list,
                   QStringLiteral("%1-list%2").arg(picture).arg(++n));
      }
      field->hidePopup();
      test::settle();
    }
  }

  // The point of sale's pop-ups: the client picker's list (then the long
  // client chosen, whole in its field), the category suggestions and the
  // add-item pop-over.
  void checkSalePopups(const std::string& where, const QString& size) {
    auto* picker = window->findChild<SelectClientFacture*>();
    ASSERT_NE(picker, nullptr);
    XDropDownBase* field = picker->dropDown();
    field->showPopup();
    ASSERT_NE(field->popupList(), nullptr);
    checkPopup("the client list at " + where, field->popupList(),
               QStringLiteral("EveryPage-devis-clients-%1").arg(size));
    const std::vector<Client>& entries = picker->shownEntries();
    const auto longOne = std::find_if(entries.begin(), entries.end(), [](const Client& c) {
      return c.nomComplet == std::string(kLongClient);
    });
    ASSERT_NE(longOne, entries.end());
    field->choose(static_cast<int>(longOne - entries.begin()));
    idle();
    check("the long client chosen at " + where,
          QStringLiteral("EveryPage-devis-client-chosen-%1").arg(size));

    auto* screen = window->findChild<VenteScreen*>();
    ASSERT_NE(screen, nullptr);
    if (XAutoCompleteBase* category = screen->categoryField()) {
      category->lineEdit()->setFocus();
      category->openSuggestions();
      test::settle();
      EXPECT_TRUE(category->isSuggestionBoxOpen());
      check("the category suggestions at " + where,
            QStringLiteral("EveryPage-devis-categories-%1").arg(size));
      category->closeSuggestions();
    }
    if (AddEquipementOrServiceWidget* add = screen->addItem()) {
      add->openPopover();
      test::settle();
      check("the add-item pop-over at " + where, QStringLiteral("EveryPage-devis-add-%1").arg(size));
      if (Popover* popover = add->popover()) popover->dismiss();
      test::settle();
    }
  }
};

struct PageSize {
  const char* name;
  QSize size;
  bool phone;
};
const PageSize kSizes[] = {{"small", {851, 650}, false},
                           {"default", {1280, 800}, false},
                           {"large", {1366, 900}, false},
                           {"phone", {390, 844}, true}};

// The point of sale before anything is sold, with its pop-ups: the totals
// read "0.00 FCFA" whole, the client list shows the long client's name whole.
TEST_F(EveryPageSizeTest, EmptySaleAndItsPopupsAreWhole) {
  for (const PageSize& s : kSizes) {
    sized(s.size, s.phone);
    router->offAll("/devis");
    idle();
    const QString size = QString::fromUtf8(s.name);
    auto* screen = window->findChild<VenteScreen*>();
    ASSERT_NE(screen, nullptr);
    if (s.phone) {
      screen->showStripPage(1);
      test::settle();
    }
    auto* pane = window->findChild<QAbstractScrollArea*>(QStringLiteral("factureVenteScroll"));
    ASSERT_NE(pane, nullptr);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    check(std::string("the empty sale's totals at ") + s.name,
          QStringLiteral("EveryPage-devis-empty-%1").arg(size));
    pane->verticalScrollBar()->setValue(0);
    checkSalePopups(s.name, size);
  }
}

TEST_F(EveryPageSizeTest, NothingToReadIsCut) {
  const auto& sizes = kSizes;
  const char* const routes[] = {"/comptabilite", "/devis",     "/factures",       "/equipements",
                                "/category",     "/services",  "/mes-catalogues", "/commandes",
                                "/clients",      "/fournisseur", "/employers",    "/presence",
                                "/plannings",    "/notes",     "/depenses",       "/reglages",
                                "/reglages/mes-structures", "/profile"};
  for (const auto& s : sizes) {
    sized(s.size, s.phone);
    for (const char* route : routes) {
      router->offAll(route);
      idle();
      ASSERT_NE(router->currentScreen(), nullptr) << route;
      const std::string_view path(route);
      if (path == "/devis") fillCart();
      QString name = QString::fromUtf8(route).mid(1);
      name.replace('/', '-');
      check(std::string(route) + " at " + s.name,
            QStringLiteral("EveryPage-%1-%2").arg(name, QString::fromUtf8(s.name)));
      checkDropDowns(std::string(route) + " at " + s.name,
                     QStringLiteral("EveryPage-%1-%2").arg(name, QString::fromUtf8(s.name)));
      if (path == "/devis" && !s.phone) {
        // The lower half of the sale pane: its totals and buttons.
        auto* pane = window->findChild<QAbstractScrollArea*>(QStringLiteral("factureVenteScroll"));
        ASSERT_NE(pane, nullptr);
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
        check(std::string("the sale pane's end at ") + s.name,
              QStringLiteral("EveryPage-devis-end-%1").arg(QString::fromUtf8(s.name)));
      }
      if (path == "/factures") {
        // The invoice card writes its date as every other date of the screens.
        const QString date =
            QString::fromStdString(getLocalFullFormatDateTime1().format(today().toLocal()));
        const std::vector<QString> texts = drawnTexts(window.get());
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), date) != texts.end())
            << "no \"" << date.toStdString() << "\" at " << s.name;
      }
      // The whole menu over the page where it folds (phone, narrow window).
      auto* frame = dynamic_cast<ScreenFrame*>(router->currentScreen());
      // From 1280 x 800 up the whole menu shows, its last entry above the logout button.
      if (s.size.height() >= 800 && frame && frame->sideMenu()) {
        EXPECT_EQ(menuOverflow(), 0) << route << " at " << s.name;
      }
      if (path == "/clients" && frame && (s.phone || frame->isNarrow())) {
        frame->openDrawer();
        test::settle();
        check(std::string("the menu over ") + route + " at " + s.name,
              QStringLiteral("EveryPage-menu-%1").arg(QString::fromUtf8(s.name)));
        // A phone's drawer shows every entry: no divider cuts through one.
        if (s.phone) {
          EXPECT_EQ(menuOverflow(), 0);
        }
        frame->closeDrawer();
      }
    }
  }
}

}  // namespace
}  // namespace zelvora
