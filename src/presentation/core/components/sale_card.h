#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "domain/models/equipement.h"
#include "presentation/core/components/card_actions.h"

class QLineEdit;
class QListView;

namespace zelvora {

// The card of a catalogue item at the point of sale: what it is, what it
// costs and, for a product, the stock left; a stepper, "Ajouter" and
// "Enlever" that move units of the very record into the sale (a product's
// units come out of its stock left, and never more than it holds). On the
// desktop a product card also has the reference field and both cards the
// quantity field; they are painted, and a click on one puts a line edit over
// it. The texts typed live until the next reset (each change of the sale).
// `product` picks its kind: a product, or a service (no stock, no
// reference, no upper limit).
class SaleCard : public ActionCardDelegate {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<Equipement>;
  // The live record behind a row (the controller's own), or null.
  using ItemAt = std::function<Item(const QModelIndex&)>;
  // Asks for `delta` units of the item into the sale (out when negative; 0
  // for an "Ajouter" of a quantity that is not whole); `reference` is the
  // typed NPU of a product card, none for "Enlever". The card changes no
  // record itself.
  using Action =
      std::function<void(const Item&, std::int64_t delta, std::optional<std::string> reference)>;

  static constexpr const char* kShortStock = "Pas assez de produits";

  enum class Part { none, minus, plus, ajouter, enlever, reference, quantity };

  // The places of a card's parts inside a row's rectangle.
  struct Geometry {
    QRect card;  // inside the padding
    QRect name, description, stock, price;
    QRect reference, quantity, minus, plus, ajouter, enlever, error;
  };

  SaleCard(bool product, ItemAt itemAt, Action onChange, Action onRemove,
           QObject* parent = nullptr);
  ~SaleCard() override;

  // Sets the card on `view` (rows of their own heights, pixel scrolling).
  void installOn(QListView* view);

  bool isProduct() const { return product_; }
  Geometry geometryOf(const QRect& row, const Equipement& item) const;
  // "minus", "plus", "ajouter", "enlever", then the fields "quantity" and
  // "reference" where shown; `row` is the row's rectangle.
  std::vector<Area> actionAreas(const QRect& row, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The card's texts: as typed, else the pre-filled ones (the selection when
  // above 0, else "1"; the item's codeNPIU while it is in the sale, else an
  // empty reference).
  QString quantityText(const Equipement& item) const;
  QString referenceText(const Equipement& item) const;
  void setQuantityText(const Equipement& item, const QString& text);
  void setReferenceText(const Equipement& item, const QString& text);
  // "Pas assez de produits" while the quantity text breaks a rule; empty
  // otherwise (and always on the phone, which has no quantity field).
  QString quantityError(const Equipement& item) const;
  // The background the card is drawn on.
  QColor background(const Equipement& item) const;
  // The stock text ("12.00kg En stock") and the quantity field's label.
  static QString stockText(const Equipement& item);
  QString quantityLabel(const Equipement& item) const;

  // The four actions, on the live record; false when refused (silently).
  bool plus(const Item& item);
  bool minus(const Item& item);
  bool ajouter(const Item& item);
  bool enlever(const Item& item);

  // Forgets the typed quantities and closes the line edit (the cards are drawn
  // again with fresh texts); a typed reference stays until `resetAll`.
  void resetTexts();
  // Forgets every typed text (a new sale).
  void resetAll();
  // The line edit over a field while one is open.
  QLineEdit* activeEditor() const { return editor_; }
  // Opens the line edit over a field of the row, as a click on it does.
  void editField(const QModelIndex& index, Part field);

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  QRect areaFrame(const QRect& row) const override { return row; }
  bool runAction(const QString& action, const QModelIndex& index, QAbstractItemView* view,
                 const QRect& at) override;

 private:
  struct Texts {
    std::optional<QString> quantity;
    std::optional<QString> reference;
  };
  void closeEditor();
  void run(const Action& action, const Item& item, std::int64_t delta, bool withReference = true);

  bool product_;
  ItemAt itemAt_;
  Action onChange_;
  Action onRemove_;
  std::unordered_map<std::int64_t, Texts> texts_;
  QPointer<QLineEdit> editor_;
};

}  // namespace zelvora
