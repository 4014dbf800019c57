#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "presentation/vente/reader_burst.h"

class QKeyEvent;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace zelvora {

class AddEquipementOrServiceWidget;
class CodeBarModeWidget;
class FactureVentePane;
class NoDataWidget;
class RecordListFilter;
class RecordListModel;
class SaleCard;
class ScanDialog;
class VenteController;
class VenteLibreCard;
class XAutoCompleteBase;
class XTextSearch;

// "/devis", the point of sale: the catalogue in tabs (products, services,
// and on the desktop the free sale) with its search and, on the desktop, the
// category field; the invoice pane at the right (desktop) or on a second page
// of a sideways strip (phone). On the desktop a code typed in one quick burst
// ending with Enter, as a keyboard-like reader does, goes to the shell's scan
// hook, whether the focus is in the search field (which then shows what it
// showed before the burst) or outside the text fields (where slower keys are
// dropped); on the phone the barcode button offers the camera modes. The sale
// is the controller's: the screen keeps only what it shows (each tab's rows of
// the catalogue, the tab and strip page shown) and the reader's burst.
class VenteScreen : public QWidget {
  Q_OBJECT

 public:
  explicit VenteScreen(std::shared_ptr<VenteController> controller, QWidget* parent = nullptr);
  ~VenteScreen() override;

  VenteController* controller() const { return controller_.get(); }
  XTextSearch* search() const { return search_; }
  XAutoCompleteBase* categoryField() const { return category_; }
  AddEquipementOrServiceWidget* addItem() const { return addItem_; }
  QPushButton* tab(int i) const;
  int tabCount() const { return static_cast<int>(tabs_.size()); }
  QStackedWidget* elements() const { return elements_; }
  QListView* productList() const { return products_.list; }
  QListView* serviceList() const { return services_.list; }
  RecordListFilter* shownProducts() const { return products_.filter; }
  RecordListFilter* shownServices() const { return services_.filter; }
  SaleCard* productCard() const { return products_.card; }
  SaleCard* serviceCard() const { return services_.card; }
  NoDataWidget* productNoData() const { return products_.noData; }
  NoDataWidget* serviceNoData() const { return services_.noData; }
  VenteLibreCard* venteLibreCard() const { return venteLibre_; }
  FactureVentePane* pane() const { return pane_; }
  // Phone only.
  QScrollArea* strip() const { return strip_; }
  int stripPage() const;
  void showStripPage(int page);
  CodeBarModeWidget* scanModes() const { return scanModes_; }

  // The invoice pane; the two camera views.
  FactureVentePane* cardFactureVente(QSize screenSize);
  QWidget* scanViewMobileOnly(QSize screenSize);
  QCoro::Task<QWidget*> scanViewDesktop(QSize screenSize);
  // The two modes of the barcode button: the phone's own sale under the
  // camera (returns at once), and the phone as the desktop's scanner (ends
  // when its dialog closes).
  ScanDialog* openPhoneSale();
  QCoro::Task<> openPhoneScanner();
  // A code typed into the page and ended with Enter (a keyboard-like
  // reader): to the scan hook. True when it added a unit to the sale.
  bool wedgeScan(const QString& code);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // One catalogue tab (products or services): the whole catalogue in a model,
  // the shown rows (the controller's narrowed list) and the cards over them;
  // the empty view stands in while none is shown.
  struct CatalogueTab {
    QStackedWidget* stack = nullptr;
    QListView* list = nullptr;
    RecordListModel* model = nullptr;
    RecordListFilter* filter = nullptr;
    std::vector<char> shown;
    SaleCard* card = nullptr;
    NoDataWidget* noData = nullptr;
  };
  CatalogueTab& tabOf(bool products) { return products ? products_ : services_; }

  QWidget* buildTopBar(bool phone);
  QWidget* buildTabs(bool phone);
  QWidget* buildElements();
  QWidget* buildList(bool products);
  void showTab(int tab);
  void layoutStrip();
  void fitTabs();
  void fillModel(bool products);
  void filterShown(bool products);
  QSize screenSize() const;
  // A key in the search field; true when it was a reader's and is done with.
  bool searchKey(const QKeyEvent& key);
  // The search of the tab shown.
  void searchShownTab(const QString& text);
  // A new search: its first hits at the top of the lists.
  void showFirstHits();

  std::shared_ptr<VenteController> controller_;
  XTextSearch* search_ = nullptr;
  XAutoCompleteBase* category_ = nullptr;
  AddEquipementOrServiceWidget* addItem_ = nullptr;
  std::vector<QPushButton*> tabs_;
  QStackedWidget* elements_ = nullptr;
  CatalogueTab products_;
  CatalogueTab services_;
  VenteLibreCard* venteLibre_ = nullptr;
  FactureVentePane* pane_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QWidget* stripPages_[2] = {};
  CodeBarModeWidget* scanModes_ = nullptr;
  ReaderBurst burst_;  // what a keyboard-like reader types
  // The search field as it was when the reader's burst started.
  struct FieldState {
    QString text;
    int cursor = 0;
  } beforeBurst_;
};

}  // namespace zelvora
