#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/interfaces/equipement_repository.h"
#include "domain/models/category.h"
#include "domain/models/equipement.h"
#include "domain/models/fourniseur.h"
#include "infrastructure/dal/store_report.h"

class QLabel;
class QVBoxLayout;

namespace zelvora {

class PhotoField;
class Popover;
class XButton;
class XTextFieldText;

// The product form. It edits its own copy of the product it was given, so
// that leaving without saving changes nothing else; the margin follows the
// two prices. "Enregistre" validates, uploads a newly picked picture (once),
// completes the quantities and the alert level, and hands the edited copy to
// `onSave`. A role without "/equipements/create" gets the no-permission view
// instead.
class EquipementCardAdd : public QWidget {
  Q_OBJECT

 public:
  // Receives the product and the stock figures the form opened with (a
  // callable taking the product alone is fine too).
  class Save {
   public:
    Save() = default;
    template <class F>
      requires std::invocable<F&, std::shared_ptr<Equipement>, const StockOpened&>
    Save(F f) : call_(std::move(f)) {}
    template <class F>
      requires(!std::invocable<F&, std::shared_ptr<Equipement>, const StockOpened&> &&
               std::invocable<F&, std::shared_ptr<Equipement>>)
    Save(F f)
        : call_([f = std::move(f)](std::shared_ptr<Equipement> product, const StockOpened&) mutable {
            f(std::move(product));
          }) {}
    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(std::shared_ptr<Equipement> product, const StockOpened& opened) const {
      call_(std::move(product), opened);
    }

   private:
    std::function<void(std::shared_ptr<Equipement>, const StockOpened&)> call_;
  };
  EquipementCardAdd(std::shared_ptr<Equipement> equipement, Save onSave,
                    QWidget* parent = nullptr);

  // The product being edited (the form's copy).
  const std::shared_ptr<Equipement>& equipement() const { return equipement_; }
  bool allowed() const { return name_ != nullptr; }
  PhotoField* photo() const { return photo_; }
  XTextFieldText* codeBarField() const { return codeBar_; }
  XTextFieldText* nameField() const { return name_; }
  XTextFieldText* descriptionField() const { return description_; }
  XTextFieldText* qteInitialField() const { return qteInitial_; }
  // nullptr for a new product.
  XTextFieldText* qteRestanteField() const { return qteRestante_; }
  XTextFieldText* prixField() const;
  XTextFieldText* saleField() const { return sale_; }
  QWidget* categoryPicker() const { return pickers_.category; }
  QWidget* unitePicker() const { return pickers_.unite; }
  QWidget* fournisseurPicker() const { return pickers_.fournisseur; }
  // The chooser of the code field on phones; nullptr on desktops.
  QWidget* scanChooser() const;
  XButton* saveButton() const;

  const std::vector<Fourniseur>& fournisseurs() const { return listFourniseur_; }
  const std::vector<Category>& categories() const { return listCategoryProduit_; }
  const std::vector<Category>& unites() const { return listUnite_; }

  // Reloads the suppliers, the product categories and the units of the pickers.
  QCoro::Task<> init();
  // The store's report: the category and unit pickers take the categories it
  // changed (new ones join, deleted ones leave).
  void applyStoreChanges(const StoreReport& changes);
  // The fields show the product's values again (the price being typed stays).
  void rebuild();
  // Validates; when the fields pass, finishes the product and calls onSave.
  QCoro::Task<> save();
  bool saving() const { return saving_; }

  // Picker choices, as the menus make them.
  void chooseCategory(const Category& category);
  void chooseUnite(const Category& unite);
  void chooseFournisseur(const Fourniseur& fournisseur);
  // Opens the product-category page; the category made there is chosen once
  // the page closes.
  QCoro::Task<> createCategory();
  // The menus; each entry closes it, then acts.
  Popover* openCategoryMenu();
  Popover* openUniteMenu();
  Popover* openFournisseurMenu();
  // A scanned or relayed code: into the product and its field.
  void takeCode(const std::string& code);
  // The two camera scans of the chooser.
  void scanForDevice();
  QCoro::Task<> scanForComputer();

  // floor(qteInitial × (alertStock / 100)); a structure without an alert
  // level counts 10 %.
  static std::int64_t qteAlertStockOf(std::optional<std::int64_t> qteInitial,
                                      std::optional<std::int64_t> alertStock);
  // A whole number typed, else none.
  static std::optional<std::int64_t> wholeOf(const QString& text);
  // A decimal number typed, else none.
  static std::optional<double> decimalOf(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void deriveMargin(const QString& saleText);
  // The margin the shown sale price was made with (the product's, else the
  // structure's) becomes the product's own.
  void keepMargin();
  void refreshPickers();

  std::shared_ptr<Equipement> equipement_;
  // The stock figures the product had when the form opened.
  StockOpened opened_;
  Save onSave_;
  std::vector<Fourniseur> listFourniseur_;
  std::vector<Category> listCategoryProduit_;
  std::vector<Category> listUnite_;
  bool saving_ = false;

  PhotoField* photo_ = nullptr;
  XTextFieldText* codeBar_ = nullptr;
  XTextFieldText* name_ = nullptr;
  XTextFieldText* description_ = nullptr;
  XTextFieldText* qteInitial_ = nullptr;
  XTextFieldText* qteRestante_ = nullptr;
  XTextFieldText* sale_ = nullptr;
  // The three pickers under the fields; their menus open from them.
  struct Pickers {
    QWidget* category = nullptr;
    QWidget* unite = nullptr;
    QWidget* fournisseur = nullptr;
  } pickers_;
};

}  // namespace zelvora
