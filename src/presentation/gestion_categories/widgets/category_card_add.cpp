/*
 * Holds the three form kinds and the one form widget they configure. The constructor copies the
 * record, builds the fields on that copy and adds the save button; save() checks the fields,
 * stamps the kind's type and passes the record on. When the right to the route is lacking,
 * construction stops early and the form has neither fields nor button.
 */
#include "presentation/gestion_categories/widgets/category_card_add.h"

#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/translation_store.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
// The route serves twice, for the right the form checks and for the page to open, so it must match
// the parent path plus the child path in the page rows.
const CategoryFormKind kCategoryProduitKind{
    "/category/create-category-produit", "Nom de la category", "Le nom est requis",
    "Description de la category", "Quantite maximal de produit", CategoryType::PRODUIT};
const CategoryFormKind kCategoryServiceKind{
    "/category/create-category-service", "Nom de la category", "Le nom est requis",
    "Description de la category", "Quantite maximal de services", CategoryType::SERVICE};
const CategoryFormKind kUniteKind{"/category/create-category-unite", "Symbol",
                                           "Le symbol de l'unité est requis", "Libelé", nullptr,
                                           CategoryType::UNITE};

const CategoryFormKind& categoryFormKind(CategoryType type) {
  switch (type) {
    case CategoryType::PRODUIT:
      return kCategoryProduitKind;
    case CategoryType::SERVICE:
      return kCategoryServiceKind;
    case CategoryType::UNITE:
      return kUniteKind;
  }
  // A value outside the three kinds falls back to the product form, so the reference returned is
  // valid for any input.
  return kCategoryProduitKind;
}

std::optional<std::int64_t> CategoryCardAdd::wholeOf(const QString& t) {
  return form_parts::wholeNumber(t);
}

CategoryCardAdd::CategoryCardAdd(const CategoryFormKind& kind, std::shared_ptr<Category> category,
                                 Save onSave, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      category_(std::make_shared<Category>(category ? *category : Category{})),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("CategoryCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, kind_.route, 15, 0);
  // Leaves `fields_` empty and `save_` null, which is how allowed() knows that the right is
  // lacking.
  if (column == nullptr) return;
  std::vector<FieldDef<Category>> declared{
      {.key = "titre",
       .label = trText(kind_.nameLabel),
       .member = &Category::titre,
       .validator = form_parts::required(QString::fromUtf8(kind_.nameRequired))},
      {.key = "description",
       .label = trText(kind_.descriptionLabel),
       .member = &Category::description}};
  // Units have no maximum label, so their form leaves the record's `maxItem` as it came.
  if (kind_.maximumLabel) {
    declared.push_back({.key = "maxItem",
                     .label = trText(kind_.maximumLabel),
                     .member = &Category::maxItem,
                     .kind = FieldKind::whole,
                     .keyboard = KeyboardType::number});
  }
  // The fields ask for the record through this function, so they write to the form's copy and not
  // to the caller's record.
  fields_.add(column, std::move(declared), [this]() -> Category& { return *category_; });

  save_ = XButton::secondary([this] { save(); }, trText("Enregistre"), {.width = 130});
  save_->setObjectName(QStringLiteral("save"));
  save_->runsSaves();
  column->addWidget(save_, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, save_);
}

void CategoryCardAdd::save() {
  // allowed() comes first because a form without the right has no fields to validate.
  if (!allowed() || !fields_.validate()) return;
  category_->categoryType = kind_.type;
  // Hands over the form's own record, not another copy: later typing in a form that stays open
  // changes the same object.
  if (onSave_) onSave_(category_);
}

void CategoryCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
