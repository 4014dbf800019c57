/*
 * Draws the point of sale and turns clicks, typed text and scans into calls on the shared
 * VenteController. The controller's observables and signals then run the handlers bound in the
 * constructor, which redraw tabs, lists and cards. Each catalogue list pairs a model of copied
 * records with a row mask, both in the order of the controller's full list, so the two must be
 * refilled together. On a phone the catalogue and the invoice are two pages of a swiped strip;
 * elsewhere they stand side by side and the event filter picks out a keyboard-like reader's codes.
 */
#include "presentation/vente/vente_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "core/detached_task.h"
#include "core/list/record_list_filter.h"
#include "core/list/record_rows.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/add_equipement_or_service.h"
#include "presentation/core/components/camera_scan_view.h"
#include "presentation/core/components/sale_card.h"
#include "presentation/core/components/vente_libre_card.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/x_auto_complete_text_form_field.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/main/controllers/menu_controller.h"
#include "presentation/vente/controllers/vente_controller.h"
#include "presentation/vente/reader_burst.h"
#include "presentation/vente/widgets/code_bar_mode_widget.h"
#include "presentation/vente/widgets/facture_vente_pane.h"
#include "presentation/core/palette.h"
#include "presentation/core/print_price.h"

namespace zelvora {
namespace {

// The index is the value of selectedTab and the page in elements_. fitTabs breaks a label at its
// "/ ", so a label that may need two lines has to contain one.
const char* const kTabs[3] = {"Equipement/ produit", "Services/ Main oeuvre", "Vente libre"};

QLabel* smallText(const QString& text, int pixelSize, const QColor& color, int weight = QFont::Normal) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QString countText(const std::optional<std::int64_t>& n) {
  return n ? QString::number(*n) : QStringLiteral("-");
}

// An option of the category field: its title, then its type and counts.
QWidget* categoryOption(const Category& category) {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(8, 4, 8, 4);
  v->setSpacing(0);
  // The id -1 is drawn grey, apart from the others; a missing id counts as 0 and is drawn dark.
  const bool pseudo = category.id.value_or(0) == -1;
  const QColor color = pseudo ? kGrey : kDark;
  v->addWidget(smallText(QString::fromStdString(category.titre.value_or("")), 13, color,
                         QFont::DemiBold));
  // A missing type is shown as PRODUIT. The label is a string_view, which need not end in a null,
  // so its size is passed along. With 3 items and no maximum the line ends in "3 - -".
  const std::string_view type = enumLabel(category.categoryType.value_or(CategoryType::PRODUIT));
  v->addWidget(smallText(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())) +
                             QStringLiteral(" |   ") + countText(category.qteItem) +
                             QStringLiteral(" - ") + countText(category.maxItem),
                         11, color));
  return box;
}

// The two tests by name hold for subclasses too, as inherits() walks up the class chain.
bool isTextInput(QObject* o) {
  return qobject_cast<QLineEdit*>(o) != nullptr || o->inherits("QPlainTextEdit") ||
         o->inherits("QTextEdit");
}

}  // namespace

// Both layouts are built before anything is bound, because the handlers reach into the tabs,
// lists, cards and search field that the build methods create.
VenteScreen::VenteScreen(std::shared_ptr<VenteController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("venteScreen"));
  const bool phone = Platform::isPhone();
  VenteController* c = controller_.get();
  if (phone) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 0, 8, 0);
    v->setSpacing(4);
    v->addWidget(buildTopBar(true));
    strip_ = new QScrollArea;
    strip_->setObjectName(QStringLiteral("venteStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    // layoutStrip sizes the content to twice the viewport's width; a resizable content would be
    // fitted by the scroll area instead.
    strip_->setWidgetResizable(false);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pages = new QWidget;
    auto* row = new QHBoxLayout(pages);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The catalogue page.
    stripPages_[0] = new QWidget;
    auto* first = new QVBoxLayout(stripPages_[0]);
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(smallText(QStringLiteral("Balaye pour voir la facture ->"), 11, kGrey));
    first->addWidget(buildTabs(true));
    first->addWidget(buildElements(), 1);
    // The invoice page.
    stripPages_[1] = new QWidget;
    auto* second = new QVBoxLayout(stripPages_[1]);
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(smallText(QStringLiteral("Balaye pour voir les produits/ services <-"), 11, kGrey));
    second->addWidget(cardFactureVente(screenSize()), 1);
    row->addWidget(stripPages_[0]);
    row->addWidget(stripPages_[1]);
    strip_->setWidget(pages);
    // With both scroll bars off, a swipe or a mouse drag is how the user moves the strip. The
    // filter on the viewport catches its resizes for layoutStrip.
    QScroller::grabGesture(strip_->viewport(), QScroller::LeftMouseButtonGesture);
    strip_->viewport()->installEventFilter(this);
    v->addWidget(strip_, 1);
    connect(c, &VenteController::saleReset, this, [this] { showStripPage(0); });
  } else {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(buildTopBar(false));
    left->addWidget(buildTabs(false));
    left->addWidget(buildElements(), 1);
    h->addLayout(left, 3);
    FactureVentePane* pane = cardFactureVente(screenSize());
    pane->setMinimumWidth(250);
    h->addWidget(pane, 2);
  }
  // Typing narrows only the list of the tab in front, so text typed over the products reaches the
  // services when their tab is opened.
  c->selectedTab.bind(this, [this](int tab) {
    showTab(tab);
    // The tab shown holds what the search field says.
    searchShownTab(controller_->searchField.text());
  });
  // A change of a full list refills the model and the mask; a change of a narrowed list needs the
  // mask alone.
  c->allEquipementList.bind(this, [this](const auto&) { fillModel(true); });
  c->allServiceList.bind(this, [this](const auto&) { fillModel(false); });
  c->equipementList.bind(this, [this](const auto&) { filterShown(true); });
  c->serviceList.bind(this, [this](const auto&) { filterShown(false); });
  // A stored change of listed items: their rows change in place (no reset).
  connect(c, &VenteController::itemsChanged, this, [this](const std::vector<std::int64_t>& ids) {
    // An id does not tell which list holds it, so both are read. The model holds copies, so the
    // changed item has to be handed to it again.
    for (const std::int64_t id : ids) {
      for (const bool products : {true, false}) {
        const auto& all = products ? controller_->allEquipementList : controller_->allServiceList;
        for (const VenteController::Item& e : all) {
          if (e->id == id) tabOf(products).model->upsert(*e);
        }
      }
    }
    products_.list->viewport()->update();
    services_.list->viewport()->update();
  });
  connect(c, &VenteController::saleReset, this, [this] {
    products_.card->resetAll();
    services_.card->resetAll();
  });
  // The flag's value means nothing: equipementVendus flips it, and the flip is the sign that the
  // cart was rebuilt.
  c->refreshFlag.bind(this, [this](bool) {
    products_.card->resetTexts();
    services_.card->resetTexts();
    products_.list->viewport()->update();
    services_.list->viewport()->update();
  });
  // A keyboard-like reader types into whatever has the focus in the page.
  installEventFilter(this);
  // Key events go first to the widget with the focus, so a filter on the page alone would miss the
  // keys a list or the search field accepts.
  products_.list->installEventFilter(this);
  services_.list->installEventFilter(this);
  search_->lineEdit()->installEventFilter(this);
}

VenteScreen::~VenteScreen() = default;

// A screen without a parent is its own window, and the answer is then its own size.
QSize VenteScreen::screenSize() const {
  if (QWidget* w = window(); w && w != this) return w->size();
  return size();
}

QWidget* VenteScreen::buildTopBar(bool phone) {
  VenteController* c = controller_.get();
  auto* bar = new QWidget;
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  search_ = new XTextSearch(
      [this](const QString& text) {
        searchShownTab(text);
        showFirstHits();
      },
      [] {}, QStringLiteral("Rechercher"), 14, &c->searchField);
  search_->setObjectName(QStringLiteral("venteSearch"));
  h->addWidget(search_, 2);
  if (!phone) {
    auto* field = new XAutoCompleteTextFormField<Category>(
        [c] { return c->categoryOptions.items(); }, categoryOption,
        [this](const Category& chosen) {
          VenteController* vc = controller_.get();
          vc->categoryField.setText(QString::fromStdString(chosen.titre.value_or("")));
          vc->selectedCategory = chosen;
          // A service category narrows the services; any other, one without a type included,
          // narrows the products, whichever tab is in front.
          if (chosen.categoryType == CategoryType::SERVICE) {
            vc->searchServices(vc->searchField.text());
          } else {
            vc->searchEquipement(vc->searchField.text());
          }
          showFirstHits();
        },
        [c](const QString& text) {
          // Matches are taken from categoryList, not from the options already narrowed, so
          // deleting a letter brings titles back. "bo" keeps both "Boissons" and "Carbone"; empty
          // text gives the whole list.
          if (text.isEmpty()) {
            c->categoryOptions.assignAll(c->categoryList.items());
            return;
          }
          std::vector<Category> matches;
          for (const Category& cat : c->categoryList) {
            if (QString::fromStdString(cat.titre.value_or("")).contains(text, Qt::CaseInsensitive)) {
              matches.push_back(cat);
            }
          }
          c->categoryOptions.assignAll(std::move(matches));
        },
        {.controller = &c->categoryField,
         .label = QStringLiteral("Categories..."),
         .suffixIcon = QIcon(AppIcons::tinted(QStringLiteral("assets/icons/category.svg"), kGrey,
                                              QSize(20, 20)))});
    field->setObjectName(QStringLiteral("venteCategory"));
    category_ = field;
    h->addWidget(field, 1);
  }
  // A QPointer turns null when the controller is destroyed, so a late click does nothing instead
  // of reaching a dead object.
  const QPointer<VenteController> weak = c;
  addItem_ = new AddEquipementOrServiceWidget(
      [weak] {
        if (weak) startDetached(weak->addNewEquipement(), "addNewEquipement");
      },
      [weak] {
        if (weak) startDetached(weak->addNewService(), "addNewService");
      });
  h->addWidget(addItem_);
  if (phone) {
    bar->setFixedHeight(56);
    auto* qr = new QLabel;
    qr->setPixmap(AppIcons::tinted(QStringLiteral("assets/icons/qr_code.svg"), kDark, QSize(18, 18)));
    // The click reads scanModes_ when it comes, after the assignment below has run. The scan
    // widget takes the button as an argument, so the button has to be made first.
    XButton* button = XButton::primaryFull([this] { scanModes_->openPopover(); },
                                           QStringLiteral("Lecteur de code bar"),
                                           {.background = QColor(0xF2, 0xF4, 0xF8),
                                            .borderColor = QColor(0xD0, 0xD3, 0xDA),
                                            .endIcon = qr,
                                            .fontSize = 11,
                                            .height = 40,
                                            .textColor = kGrey});
    button->setObjectName(QStringLiteral("scanModeButton"));
    // On two lines where the search field needs the room.
    button->allowWrapping();
    scanModes_ = new CodeBarModeWidget([this] { openPhoneSale(); },
                                       [this] { startDetached(openPhoneScanner(), "scanViewDesktop"); },
                                       button);
    h->setStretch(0, 1);
    h->addWidget(scanModes_);
  }
  return bar;
}

// A click only sets selectedTab; the binding in the constructor then calls showTab, so a tab set
// by the controller takes the same path. A phone gets the first two tabs, without the free sale.
QWidget* VenteScreen::buildTabs(bool phone) {
  auto* bar = new QWidget;
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  const int count = phone ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    auto* tab = new QPushButton(QString::fromUtf8(kTabs[i]));
    tab->setObjectName(QStringLiteral("venteTab%1").arg(i));
    tab->setCursor(Qt::PointingHandCursor);
    tab->setMinimumHeight(40);
    tab->installEventFilter(this);
    // The width comes from the layout's equal shares and not from the label; otherwise the text
    // fitTabs sets could change the very width it was chosen for.
    tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(tab, &QPushButton::clicked, this, [this, i] { controller_->selectedTab = i; });
    tabs_.push_back(tab);
    h->addWidget(tab, 1);
  }
  return bar;
}

// Null for a tab this layout does not have, such as tab(2) on a phone.
QPushButton* VenteScreen::tab(int i) const {
  return i >= 0 && i < tabCount() ? tabs_[static_cast<std::size_t>(i)] : nullptr;
}

// Builds one catalogue tab and records its parts in tabOf(products) for the handlers. Page 0 of
// the returned stack is the empty notice and page 1 the list, the two indexes filterShown switches
// between.
QWidget* VenteScreen::buildList(bool products) {
  auto* stack = new QStackedWidget;
  auto* noData = new NoDataWidget(controller_.get());
  auto* list = new QListView;
  list->setObjectName(products ? QStringLiteral("venteProducts") : QStringLiteral("venteServices"));
  // Rows of their own heights, laid out in batches: 20,000 rows stay smooth.
  list->setLayoutMode(QListView::Batched);
  list->setBatchSize(200);
  auto* model = makeRecordListModel<Equipement>(this);
  auto* filter = new RecordListFilter(model, this);
  // The test reads the tab's own mask through a pointer. Until filterShown first fills the mask it
  // is empty, and no row passes.
  std::vector<char>* shown = &tabOf(products).shown;
  filter->setRowTest([shown](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < shown->size() &&
           (*shown)[static_cast<std::size_t>(row)] != 0;
  });
  list->setModel(filter);
  // The live record behind a row: the controller's own, at the model's row.
  const auto itemAt = [this, products, filter](const QModelIndex& index) -> VenteController::Item {
    if (!index.isValid()) return nullptr;
    // An index of the filter has to be mapped, as its rows leave out hidden items: with model rows
    // 0 and 2 shown, filter row 1 is model row 2.
    const QModelIndex source =
        index.model() == filter ? filter->mapToSource(index) : index;
    const auto& all = products ? controller_->allEquipementList : controller_->allServiceList;
    const auto row = static_cast<std::size_t>(source.row());
    if (source.row() < 0 || row >= all.size()) return nullptr;
    // The row alone is no proof: if the controller's list has changed and the model is not
    // refilled yet, the same row can hold another item. Unequal ids give null, so the card gets no
    // item rather than a wrong one.
    const Equipement* copy = RecordListModel::recordAt<Equipement>(source);
    if (copy == nullptr || copy->id != all[row]->id) return nullptr;
    return all[row];
  };
  const QPointer<VenteController> weak = controller_.get();
  const auto onChange = [weak](const VenteController::Item& item, std::int64_t delta,
                               std::optional<std::string> reference) {
    if (weak) startDetached(withoutAnswer(weak->changeSelection(item, delta, std::move(reference))),
                            "changeSelection");
  };
  // The count is not passed on: withdrawItem takes back every selected unit.
  const auto onRemove = [weak](const VenteController::Item& item, std::int64_t,
                               std::optional<std::string> reference) {
    if (weak) startDetached(withoutAnswer(weak->withdrawItem(item, std::move(reference))), "withdrawItem");
  };
  auto* card = new SaleCard(products, itemAt, onChange, onRemove, this);
  card->installOn(list);
  CatalogueTab& catalogue = tabOf(products);
  catalogue.stack = stack;
  catalogue.list = list;
  catalogue.model = model;
  catalogue.filter = filter;
  catalogue.card = card;
  catalogue.noData = noData;
  stack->addWidget(noData);
  stack->addWidget(list);
  return stack;
}

// Stacks the pages in the order of kTabs, with a blank one at 3 for showTab to fall back on. A
// page inserted in between would shift these indexes.
QWidget* VenteScreen::buildElements() {
  elements_ = new QStackedWidget;
  elements_->setObjectName(QStringLiteral("venteElements"));
  elements_->addWidget(buildList(true));
  elements_->addWidget(buildList(false));
  auto* libre = new QWidget;
  auto* v = new QVBoxLayout(libre);
  v->setContentsMargins(0, 40, 0, 0);
  const QPointer<VenteController> weak = controller_.get();
  // The item passed is not read: addVenteLibre works on currentVenteLibre, the observable this
  // card was given.
  venteLibre_ = new VenteLibreCard(controller_->currentVenteLibre, [weak](const Equipement&) {
    if (weak) weak->addVenteLibre();
  });
  venteLibre_->setObjectName(QStringLiteral("venteLibreCard"));
  auto* area = new QWidget;
  area->setMinimumHeight(350);
  auto* areaBox = new QVBoxLayout(area);
  areaBox->setContentsMargins(0, 0, 0, 0);
  areaBox->addWidget(venteLibre_);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(area);
  v->addWidget(scroll, 1);
  elements_->addWidget(libre);
  elements_->addWidget(new QWidget);  // any other tab: nothing
  return elements_;
}

void VenteScreen::showTab(int tab) {
  const QColor on = PersonalColors::instance().primaryMainPers().toQColor();
  for (int i = 0; i < tabCount(); ++i) {
    const bool shown = i == tab;
    tabs_[static_cast<std::size_t>(i)]->setStyleSheet(
        shown ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                               "font-weight:600;padding:4px;}")
                    .arg(on.name())
              : QStringLiteral("QPushButton{background:#E9ECF2;color:#868793;border:none;"
                               "border-radius:8px;padding:4px;}"));
  }
  const bool phone = Platform::isPhone();
  // On a phone 0 and 1 have a page, elsewhere 0 to 2. A selectedTab of 2 on a phone therefore
  // shows the blank page and highlights no tab.
  const int page = tab >= 0 && tab <= (phone ? 1 : 2) ? tab : 3;
  elements_->setCurrentIndex(page);
}

// Row i of the model is a copy of item i of the controller's list, which itemAt relies on. The
// mask has to follow at once, since its length and positions are still those of the earlier list.
void VenteScreen::fillModel(bool products) {
  const auto& all = products ? controller_->allEquipementList : controller_->allServiceList;
  std::vector<Equipement> copies;
  copies.reserve(all.size());
  for (const auto& e : all) copies.push_back(*e);
  tabOf(products).model->setRecords(std::move(copies));
  filterShown(products);
}

void VenteScreen::filterShown(bool products) {
  const auto& all = products ? controller_->allEquipementList : controller_->allServiceList;
  const auto& shown = products ? controller_->equipementList : controller_->serviceList;
  CatalogueTab& catalogue = tabOf(products);
  std::vector<char>& mask = catalogue.shown;
  mask.assign(all.size(), 0);
  // The shown list is the full one narrowed, in the same order.
  std::size_t j = 0;
  // One pass over both lists, comparing pointers: with all A B C D and shown B D, the mask becomes
  // 0 1 0 1. The order matters: if shown were D B, D would match at the end and B would stay
  // hidden.
  for (std::size_t i = 0; i < all.size() && j < shown.size(); ++i) {
    if (all[i].get() == shown[j].get()) {
      mask[i] = 1;
      ++j;
    }
  }
  catalogue.filter->setRowTest([&mask](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < mask.size() &&
           mask[static_cast<std::size_t>(row)] != 0;
  });
  catalogue.stack->setCurrentIndex(shown.empty() ? 0 : 1);
}

// Each call makes a new pane on the same controller, so a scan view shows the page's own sale.
// pane_ keeps the first one.
FactureVentePane* VenteScreen::cardFactureVente(QSize screenSize) {
  auto* pane = new FactureVentePane(controller_.get(), screenSize);
  if (!pane_) pane_ = pane;
  return pane;
}

// Rounds the scroll position to the nearer page: at a width of 400, 0 to 199 is page 0 and 200 or
// more is page 1. No strip, or one without a width yet, counts as page 0.
int VenteScreen::stripPage() const {
  if (!strip_ || strip_->viewport()->width() <= 0) return 0;
  const int value = strip_->horizontalScrollBar()->value();
  return value * 2 >= strip_->viewport()->width() ? 1 : 0;
}

void VenteScreen::showStripPage(int page) {
  if (!strip_) return;
  // A swipe under way would put its own page back.
  QScroller::scroller(strip_->viewport())->stop();
  strip_->horizontalScrollBar()->setValue(page == 0 ? 0 : strip_->viewport()->width());
}

void VenteScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutStrip();
  fitTabs();
}

void VenteScreen::fitTabs() {
  // A label 120 wide needs a tab of at least 136. In a narrower one "Services/ Main oeuvre" breaks
  // after its slash, while "Vente libre" has none and stays on one line. Starting from kTabs each
  // time lets a label return to one line when its tab widens.
  for (int i = 0; i < tabCount(); ++i) {
    QPushButton* tab = tabs_[static_cast<std::size_t>(i)];
    const QString label = QString::fromUtf8(kTabs[i]);
    const bool fits = tab->fontMetrics().horizontalAdvance(label) + 16 <= tab->width();
    tab->setText(fits ? label : QString(label).replace(QStringLiteral("/ "), QStringLiteral("/\n")));
  }
}

// The page is read before the sizes change, as a new content width can move the scroll position.
// At a width of 360 the content is 720 wide and a swipe rests at 0 or 360; the page is then set
// again because page 1 starts at the new width.
void VenteScreen::layoutStrip() {
  if (!strip_) return;
  // Each page exactly as wide as the strip.
  const int page = stripPage();
  const QSize viewport = strip_->viewport()->size();
  for (QWidget* p : stripPages_) p->setFixedSize(viewport);
  strip_->widget()->setFixedSize(viewport.width() * 2, viewport.height());
  QScroller* scroller = QScroller::scroller(strip_->viewport());
  scroller->setSnapPositionsX({0.0, static_cast<qreal>(viewport.width())});
  showStripPage(page);
}

// A code goes to phoneScan, which works on this phone's own sale, and the pane under the camera
// shows the result. The view is returned without a parent, for the caller to hand to a dialog.
QWidget* VenteScreen::scanViewMobileOnly(QSize screenSize) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("scanViewMobileOnly"));
  auto* v = new QVBoxLayout(view);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  const QPointer<VenteController> weak = controller_.get();
  v->addWidget(new CameraScanView([weak](const QString& code) {
                 if (weak) startDetached(weak->phoneScan(code.toStdString()), "phoneScan");
               }),
               2);
  v->addWidget(cardFactureVente(screenSize), 5);
  return view;
}

// Builds the view in which the phone scans for a paired desktop. The screen may be destroyed while
// the desktop is being looked for; the QPointer shows that, and the result is then null. Without a
// MenuController the view is still made, with its total and status left blank.
QCoro::Task<QWidget*> VenteScreen::scanViewDesktop(QSize) {
  const QPointer<VenteScreen> self(this);
  const std::shared_ptr<MenuController> menu = ServiceLocator::instance().find<MenuController>();
  if (menu) co_await menu->discoverLocalServer();
  if (!self) co_return nullptr;
  // No pairing message stays in front of the view.
  AppLoadingOverlay::instance()->dismiss();
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("scanViewDesktop"));
  auto* v = new QVBoxLayout(view);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  const QPointer<VenteController> weak = controller_.get();
  // Codes go to the desktop's sale through relayScan and not into this phone's; the desktop's
  // total comes back through saleTotal, bound below.
  v->addWidget(new CameraScanView([weak](const QString& code) {
                 if (weak) startDetached(weak->relayScan(code.toStdString()), "relayScan");
               }),
               1);
  auto* totalArea = new QWidget;
  totalArea->setAutoFillBackground(true);
  QPalette palette = totalArea->palette();
  palette.setColor(QPalette::Window, Qt::white);
  totalArea->setPalette(palette);
  auto* t = new QVBoxLayout(totalArea);
  t->addStretch(1);
  QLabel* caption = smallText(QStringLiteral("Total vente: "), 20, kDark, QFont::DemiBold);
  caption->setAlignment(Qt::AlignCenter);
  t->addWidget(caption);
  QLabel* total = smallText({}, 30, kDark, QFont::Black);
  total->setObjectName(QStringLiteral("desktopSaleTotal"));
  total->setAlignment(Qt::AlignCenter);
  t->addWidget(total);
  t->addStretch(1);
  v->addWidget(totalArea, 1);
  auto* status = smallText({}, 14, Qt::white, QFont::DemiBold);
  status->setObjectName(QStringLiteral("desktopStatus"));
  status->setAlignment(Qt::AlignCenter);
  status->setAutoFillBackground(true);
  status->setMinimumHeight(32);
  v->addWidget(status);
  if (menu) {
    menu->saleTotal.bind(total, [total](double value) {
      // The currency is read again at each change of the total. A missing or empty code gives XFA.
      const auto& code = SessionState::shared()->currentStructure->currencyCode;
      total->setText(plainAmount(value) + QStringLiteral(" ") +
                     (code && !code->empty() ? QString::fromStdString(*code) : QStringLiteral("XFA")));
    });
    menu->desktopHost.bind(status, [status](const std::string& host) {
      // An empty host stands for no desktop: the status is then red, else green.
      const bool known = !host.empty();
      status->setText(known ? QStringLiteral("Connecté") : QStringLiteral("Deconnecté"));
      QPalette p = status->palette();
      p.setColor(QPalette::Window, known ? QColor(0x2C, 0x85, 0x1E) : QColor(0xE5, 0x39, 0x35));
      status->setPalette(p);
    });
  }
  co_return view;
}

ScanDialog* VenteScreen::openPhoneSale() {
  return ScanDialog::open(this, scanViewMobileOnly(screenSize()));
}

QCoro::Task<> VenteScreen::openPhoneScanner() {
  const QPointer<VenteScreen> self(this);
  QWidget* view = co_await scanViewDesktop(screenSize());
  // The view has no parent until a dialog takes it, so it is deleted here when the screen has
  // gone. Deleting a null view does nothing.
  if (!self || !view) {
    delete view;
    co_return;
  }
  const QPointer<ScanDialog> dialog = ScanDialog::open(this, view);
  // A dialog already closed has sent its signal, and waiting for it after that would not end.
  if (!dialog || dialog->isClosed()) co_return;
  co_await qCoro(dialog.data(), &ScanDialog::closedDialog);
}

// Sees each key before the search field does. False lets the field handle the key; true uses up an
// Enter that was taken as a scan.
bool VenteScreen::searchKey(const QKeyEvent& key) {
  QLineEdit* edit = search_->lineEdit();
  if (!ReaderBurst::isEnter(key)) {
    // The keys go into the field; where a burst starts, the field is noted.
    if (burst_.key(key) == ReaderBurst::Step::started) {
      // The key has not reached the field yet, so this is the text without the burst. A person's
      // slow key starts a burst as well, and the note is then simply replaced.
      beforeBurst_ = {edit->text(), edit->cursorPosition()};
    }
    return false;
  }
  // A reader's burst: a unit of its product, and the field as it was before
  // the burst (its search with it).
  const QString code = burst_.enter(key);
  // With "riz" in the field and a reader typing 123, the field holds "riz123" at Enter; once 123
  // is taken as a scan, "riz" comes back. The cursor is set after the text because setting the
  // text moves it. A code not taken falls through to the test of the whole field.
  if (!code.isEmpty() && wedgeScan(code)) {
    controller_->searchField.setText(beforeBurst_.text);
    edit->setCursorPosition(beforeBurst_.cursor);
    searchShownTab(beforeBurst_.text);
    return true;
  }
  // A code typed whole into the field: a unit of its product, and the field
  // empties; any other text stays and only narrows the list.
  if (wedgeScan(edit->text())) {
    // Both lists are searched again without text, whichever tab the code was typed over.
    controller_->searchField.clear();
    controller_->searchEquipement(QString());
    controller_->searchServices(QString());
    return true;
  }
  return false;
}

// On the free-sale tab the text narrows nothing until another tab is opened.
void VenteScreen::searchShownTab(const QString& text) {
  const int tab = controller_->selectedTab();
  if (tab == 1) {
    controller_->searchServices(text);
  } else if (tab == 0) {
    controller_->searchEquipement(text);
  }
}

// A list scrolled far down could otherwise leave the first of its new hits out of view.
void VenteScreen::showFirstHits() {
  products_.list->scrollToTop();
  services_.list->scrollToTop();
}

// Passes the code to the scan hook, where the controller installed its scan step, and judges the
// result by whether scannedCodes grew during the call. Blank text, or no MenuController to call,
// counts as no scan.
bool VenteScreen::wedgeScan(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return false;
  const std::shared_ptr<MenuController> menu = ServiceLocator::instance().find<MenuController>();
  if (!menu) return false;
  const std::size_t before = controller_->scannedCodes.size();
  menu->scanHook.call(trimmed.toStdString());
  return controller_->scannedCodes.size() > before;
}

bool VenteScreen::eventFilter(QObject* watched, QEvent* event) {
  // The layout can size the strip and the tabs after the screen's own resizeEvent has run, so
  // their resizes are followed here too.
  if (event->type() == QEvent::Resize) {
    if (strip_ && watched == strip_->viewport()) layoutStrip();
    if (qobject_cast<QPushButton*>(watched)) fitTabs();
    return false;
  }
  if (event->type() != QEvent::KeyPress || Platform::isPhone()) {
    return QWidget::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = ReaderBurst::isEnter(*key);
  // The search field is tested before the other text inputs, whose keys pass by without being read
  // as a burst.
  if (watched == search_->lineEdit()) return searchKey(*key);
  if (isTextInput(watched)) return false;
  if (enter) {
    // An Enter that ends no burst keeps its ordinary effect. One that does is used up even when
    // the code is refused, so it reaches no widget.
    const QString code = burst_.enter(*key);
    if (code.isEmpty()) return false;
    wedgeScan(code);
    return true;
  }
  // Keys outside the text fields are a reader's: they build its code.
  const ReaderBurst::Step step = burst_.key(*key);
  // The keys of a code are held back from the lists, whose own keyboard search would otherwise
  // move the current row as the code is typed.
  if (step == ReaderBurst::Step::started || step == ReaderBurst::Step::joined) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
