#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "domain/models/category.h"
#include "presentation/core/components/form_fields.h"

namespace zelvora {

class XButton;

// What sets one form of the family apart.
struct CategoryFormKind {
  const char* route;       // the creation route whose right the form checks
  const char* nameLabel;
  const char* nameRequired;
  const char* descriptionLabel;
  const char* maximumLabel;  // nullptr: no maximum field
  CategoryType type;         // given to the record on save
};

// The form of a category or unit. Every keystroke goes into its own copy of
// the record it was given (leaving without saving changes nothing else);
// "Enregistre" validates, sets the copy's type and hands it to `onSave`. A role without the form's route gets the
// no-permission view instead of the fields.
class CategoryCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<Category>)>;

  CategoryCardAdd(const CategoryFormKind& kind, std::shared_ptr<Category> category, Save onSave,
                  QWidget* parent = nullptr);

  const std::shared_ptr<Category>& category() const { return category_; }
  bool allowed() const { return !fields_.empty(); }
  // "titre", "description", "maxItem" (none in the unit form); null without
  // the right.
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XButton* saveButton() const { return save_; }

  // Validates; when the fields pass, sets the type and calls onSave.
  void save();

  // The capacity typed: a whole number, else none (12.5, 1.2.3, "").
  static std::optional<std::int64_t> wholeOf(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CategoryFormKind kind_;
  std::shared_ptr<Category> category_;
  Save onSave_;
  FormFields fields_;
  XButton* save_ = nullptr;
};

// The three kinds: product categories ("/category/create-category-produit"),
// service categories ("/category/create-category-service") and units
// ("/category/create-category-unite": symbol and label).
extern const CategoryFormKind kCategoryProduitKind;
extern const CategoryFormKind kCategoryServiceKind;
extern const CategoryFormKind kUniteKind;
// The kind of forms of records of `type`.
const CategoryFormKind& categoryFormKind(CategoryType type);

// The form of one kind.
template <const CategoryFormKind& Kind>
class CategoryKindCardAdd final : public CategoryCardAdd {
 public:
  static constexpr const CategoryFormKind& kKind = Kind;
  CategoryKindCardAdd(std::shared_ptr<Category> category, Save onSave, QWidget* parent = nullptr)
      : CategoryCardAdd(Kind, std::move(category), std::move(onSave), parent) {}
};

using CategoryProduitCardAdd = CategoryKindCardAdd<kCategoryProduitKind>;
using CategoryServiceCardAdd = CategoryKindCardAdd<kCategoryServiceKind>;
using UniteCardAdd = CategoryKindCardAdd<kUniteKind>;

}  // namespace zelvora
