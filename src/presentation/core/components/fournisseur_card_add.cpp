#include "presentation/core/components/fournisseur_card_add.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/photo_field.h"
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

FournisseurCardAdd::FournisseurCardAdd(std::shared_ptr<Fourniseur> fournisseur, Save onSave,
                                       Edited onEdited, QWidget* parent)
    : QWidget(parent),
      fournisseur_(fournisseur ? std::move(fournisseur) : std::make_shared<Fourniseur>()),
      onSave_(std::move(onSave)),
      onEdited_(std::move(onEdited)) {
  setObjectName(QStringLiteral("FournisseurCardAdd"));
  auto* column = new QVBoxLayout(this);
  if (!Routes::roleController("/fournisseur/create")) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrokenLink(this));
    return;
  }
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  const Fourniseur& f = *fournisseur_;
  photo_ = new PhotoField(shown(f.profileImage), QColor(0xE1, 0xE1, 0xE4), this);
  column->addWidget(photo_, 0, Qt::AlignHCenter);

  nom_ = form_parts::field(
      trText("Nom du fournisseur"), shown(f.nom),
      [this](const QString& v) {
        fournisseur_->nom = v.toStdString();
        edited();
      },
      KeyboardType::name, [](const QString& v) {
        return contact_rules::required(v, QStringLiteral("Le nom du fournisseur est requis"));
      });
  nom_->setObjectName(QStringLiteral("nom"));
  column->addWidget(nom_);

  phone_ = form_parts::field(
      trText("Numero ou email du fournisseur"), shown(f.phone),
      [this](const QString& v) {
        fournisseur_->phone = v.toStdString();
        edited();
      },
      KeyboardType::phone, &contact_rules::fournisseurPhone);
  phone_->setObjectName(QStringLiteral("phone"));
  column->addWidget(phone_);

  adresse_ = form_parts::field(
      trText("Adresse du fournisseur"), shown(f.adresse),
      [this](const QString& v) {
        fournisseur_->adresse = v.toStdString();
        edited();
      },
      KeyboardType::streetAddress, [](const QString& v) {
        return contact_rules::required(v, QStringLiteral("L'adresse du fournisseur est requis"));
      });
  adresse_->setObjectName(QStringLiteral("adresse"));
  column->addWidget(adresse_);

  save_ = XButton::secondary([this] { startDetached(save(), "FournisseurCardAdd save"); },
                             trText("Enregistre"), {.width = 130});
  save_->setObjectName(QStringLiteral("save"));
  column->addWidget(save_, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, save_);
}

void FournisseurCardAdd::edited() {
  if (onEdited_) onEdited_(*fournisseur_);
}

QCoro::Task<> FournisseurCardAdd::save() {
  if (!allowed() || !XTextFieldText::validateAll(this)) co_return;
  QPointer<FournisseurCardAdd> self(this);
  const std::shared_ptr<Fourniseur> record = fournisseur_;
  std::optional<std::string> address;
  try {
    address = co_await photo_->upload("profil");
  } catch (const std::exception& e) {
    // Nothing is saved. The main client has told a failed request already
    // (a second error toast is dropped); a refused file is told here.
    logError("FournisseurCardAdd upload " + errorText(e));
    CustomToast::errorToast();
    co_return;
  }
  if (!self) co_return;
  if (address) record->profileImage = *address;
  // The picture went into this record; the next one starts without it.
  photo_->clear();
  if (onSave_) onSave_(record);
}

void FournisseurCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
