#include "presentation/gestion_categories/widgets/category_card_add.h"

#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

QString shown(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(""));
}

}  // namespace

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
  return kCategoryProduitKind;
}

std::optional<std::int64_t> CategoryCardAdd::wholeOf(const QString& t) {
  return form_parts::wholeNumber(t);
}

CategoryCardAdd::CategoryCardAdd(const CategoryFormKind& kind, std::shared_ptr<Category> category,
                                 Save onSave, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      category_(category ? std::move(category) : std::make_shared<Category>()),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("CategoryCardAdd"));
  auto* column = new QVBoxLayout(this);
  if (!Routes::roleController(kind_.route)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrokenLink(this));
    return;
  }
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  const Category& c = *category_;
  const QString required = QString::fromUtf8(kind_.nameRequired);
  name_ = form_parts::field(
      trText(kind_.nameLabel), shown(c.titre),
      [this](const QString& v) { category_->titre = v.toStdString(); }, KeyboardType::text,
      [required](const QString& v) -> std::optional<QString> {
        if (v.isEmpty()) return required;
        return std::nullopt;
      });
  name_->setObjectName(QStringLiteral("titre"));
  column->addWidget(name_);

  description_ = form_parts::field(
      trText(kind_.descriptionLabel), shown(c.description),
      [this](const QString& v) { category_->description = v.toStdString(); }, KeyboardType::text);
  description_->setObjectName(QStringLiteral("description"));
  column->addWidget(description_);

  if (kind_.maximumLabel) {
    maximum_ = form_parts::field(
        trText(kind_.maximumLabel), c.maxItem ? QString::number(*c.maxItem) : QString(),
        [this](const QString& v) { category_->maxItem = wholeOf(v); }, KeyboardType::number);
    maximum_->setObjectName(QStringLiteral("maxItem"));
    column->addWidget(maximum_);
  }

  save_ = XButton::secondary([this] { save(); }, trText("Enregistre"), {.width = 130});
  save_->setObjectName(QStringLiteral("save"));
  column->addWidget(save_, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, save_);
}

void CategoryCardAdd::save() {
  if (!allowed() || !XTextFieldText::validateAll(this)) return;
  category_->categoryType = kind_.type;
  if (onSave_) onSave_(category_);
}

void CategoryCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
