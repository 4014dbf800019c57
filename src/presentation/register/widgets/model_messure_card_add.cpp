/*
 * Builds the form that edits one measure model and saves it. The inputs write into the shared
 * model as they report changes, so when a save starts, the texts, numbers and clientele already
 * stand in it; the picked picture waits apart in pickedImage_ until save() uploads it. A click on
 * the save button starts save() as a detached coroutine, which validates, uploads and then hands
 * the model to the callback given at construction. The widget can be destroyed while the upload
 * runs, so save() checks for that before it touches a member again.
 */
#include "presentation/register/widgets/model_messure_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/number_text.h"
#include "core/translation_store.h"
#include "infrastructure/dal/image_upload.h"
#include "platform/files/file_picker.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/line_input.h"
#include "presentation/core/page_text.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/register/widgets/picture_box.h"
#include "presentation/core/palette.h"
#include "presentation/core/save_hold.h"

namespace zelvora {

using palette::kBorder;
using palette::kDark;
namespace {


// A returned text refuses the field and is its message; nullopt accepts it.
std::optional<QString> requiredTitle(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Le titre est requis");
  return std::nullopt;
}

}  // namespace

// `model` must not be null, as it is read at once for the picture address. It is edited in place:
// whoever shares the pointer sees the edits before any save, and also when the form is closed
// without one.
ModelMessureCardAdd::ModelMessureCardAdd(std::shared_ptr<ModelMesureEmbedded> model, OnSave onSave,
                                         QWidget* parent)
    : QWidget(parent), model_(std::move(model)), onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("ModelMessureCardAdd"));
  auto* v = new QVBoxLayout(this);
  v->setSpacing(12);
  picture_ = new PictureBox(130, [this] { pickPicture(); }, this);
  picture_->setObjectName(QStringLiteral("picture"));
  picture_->setAddress(QString::fromStdString(model_->urlImage.value_or(std::string())));
  v->addWidget(picture_);

  // The field callbacks hold this copy of the pointer rather than `this`, so the model lives as
  // long as a field that can still write to it.
  const std::shared_ptr<ModelMesureEmbedded> m = model_;
  const auto field = [&](const char* name, const QString& label, QString initial,
                         XTextFieldText::Changed changed, TextFieldValidator validator = {},
                         int lines = 1, std::optional<KeyboardType> keyboard = std::nullopt) {
    XTextFieldText::BorderGrisOptions o;
    o.initialValue = std::move(initial);
    o.validator = std::move(validator);
    o.keyboardType = keyboard;
    if (lines > 1) o.maxLines = lines;
    XTextFieldText* f = XTextFieldText::borderGris(kBorder, QColor(0xFD, 0xFD, 0xFE), label,
                                                   std::move(changed), kDark, o);
    f->setObjectName(QString::fromLatin1(name));
    return f;
  };
  v->addWidget(field("titre", QStringLiteral("Titre de la messure"),
                     QString::fromStdString(m->titre.value_or(std::string())),
                     [m](const QString& t) { m->titre = t.toStdString(); }, &requiredTitle));
  v->addWidget(field("description", QStringLiteral("Description du processuss de prise de messure"),
                     QString::fromStdString(m->description.value_or(std::string())),
                     [m](const QString& t) { m->description = t.toStdString(); }, {}, 3));
  // The text read whole: one that reads as no number holds none.
  const auto number = [](const std::optional<double>& v) {
    // A missing bound shows as an empty field, not as 0, so it can be told from a bound that is
    // really zero.
    return v ? QString::fromStdString(doubleToText(*v)) : QString();
  };
  auto* range = new QHBoxLayout;
  range->setSpacing(12);
  range->addWidget(field("valeurMin", QStringLiteral("Valeur min"), number(m->valeurMin),
                         [m](const QString& t) { m->valeurMin = decimalOf(t); },
                         {}, 1, KeyboardType::number));
  range->addWidget(field("valeurMax", QStringLiteral("Valeur max"), number(m->valeurMax),
                         [m](const QString& t) { m->valeurMax = decimalOf(t); },
                         {}, 1, KeyboardType::number));
  v->addLayout(range);

  auto* sexeRow = new QHBoxLayout;
  sexeRow->addWidget(textLabel(QStringLiteral("Style de couture:"), 14, kDark, QFont::Medium, this));
  std::vector<DropDownItem<ClientSexe>> items;
  for (ClientSexe s : {ClientSexe::HOMME, ClientSexe::FEMME, ClientSexe::MIXTE}) {
    // The enumerator's value is the index, so the labels must stand in the order of the
    // enumerators. A string_view need not end in a null, hence the length is passed along.
    const std::string_view label = EnumTraits<ClientSexe>::labels[static_cast<std::size_t>(s)];
    items.push_back(DropDownItem<ClientSexe>::text(
        s, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()))));
  }
  // MIXTE is what the list shows for a model without a clientele; the model's own value is set by
  // the callback.
  auto* sexe = new XDropDownSimple<ClientSexe>(
      std::move(items), m->clientSexe.value_or(ClientSexe::MIXTE),
      [m](const ClientSexe& s) { m->clientSexe = s; });
  sexe->setObjectName(QStringLiteral("clientSexe"));
  sexe_ = sexe;
  sexeRow->addWidget(sexe, 1);
  v->addLayout(sexeRow);

  save_ = XButton::secondary([this] { startDetached(saveDetached(), "model"); }, QStringLiteral("Enregistre"));
  save_->setObjectName(QStringLiteral("save"));
  save_->runsSaves();
  v->addWidget(save_, 0, Qt::AlignRight);
  v->addStretch(1);
}

XTextFieldText* ModelMessureCardAdd::field(const QString& name) const {
  return findChild<XTextFieldText*>(name);
}

void ModelMessureCardAdd::pickPicture() {
  // Closing the picker drops an earlier pick.
  pickedImage_ = FilePicker::current().pickImage();
  // After a cancelled pick the path is empty, which makes the box drop the local file and show the
  // picture at the address again.
  picture_->setFile(pickedImage_ ? QString::fromStdString(pickedImage_->string()) : QString());
}

// Gives false when a field is refused, the picture type is not supported, the upload fails or the
// form goes away meanwhile. In those cases the callback does not run.
QCoro::Task<bool> ModelMessureCardAdd::save() {
  const SaveHold hold = SaveHold::current();
  QPointer<ModelMessureCardAdd> self(this);
  if (!XTextFieldText::validateAll(this)) co_return false;
  // The coroutine keeps its own share of the model, since `m` is written after the await, when the
  // widget and its model_ may be gone.
  const std::shared_ptr<ModelMesureEmbedded> m = model_;
  if (pickedImage_) {
    std::string extension = pickedImage_->extension().string();
    // extension() keeps the dot: "robe.png" gives ".png", sent on as "png". A name without an
    // extension gives an empty text.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    try {
      m->urlImage = co_await uploadImage(std::move(extension), *pickedImage_, "messure");
    } catch (const UnsupportedImageType&) {
      CustomToast::errorToast(QString::fromStdString(zelvora::tr("Vérifier votre fichier svp...")));
      co_return false;
    } catch (const std::exception&) {
      co_return false;  // the main client has shown its toast; the dialog stays
    }
  }
  // onSave_ is a member, so this check must come before it is read.
  if (!self) co_return false;
  if (onSave_) onSave_(*m);
  co_return true;
}

QCoro::Task<> ModelMessureCardAdd::saveDetached() { co_await save(); }

}  // namespace zelvora
