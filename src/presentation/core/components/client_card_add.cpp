#include "presentation/core/components/client_card_add.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/page_text.h"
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

ClientCardAdd::ClientCardAdd(std::shared_ptr<Client> client, Save onSave, Edited onEdited,
                             QWidget* parent)
    : QWidget(parent),
      client_(client ? std::move(client) : std::make_shared<Client>()),
      onSave_(std::move(onSave)),
      onEdited_(std::move(onEdited)) {
  setObjectName(QStringLiteral("ClientCardAdd"));
  auto* column = new QVBoxLayout(this);
  if (!Routes::roleController("/clients/create")) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrokenLink(this));
    return;
  }
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  Client& c = *client_;

  nom_ = form_parts::field(
      trText("Nom du client"), shown(c.nomComplet),
      [this](const QString& v) {
        client_->nomComplet = v.toStdString();
        edited();
      },
      KeyboardType::name,
      [](const QString& v) { return contact_rules::required(v, QStringLiteral("Le nom est requis")); });
  nom_->setObjectName(QStringLiteral("nomComplet"));
  column->addWidget(nom_);

  telephone_ = form_parts::field(
      trText("Telephone du client"), shown(c.telephone),
      [this](const QString& v) {
        client_->telephone = v.toStdString();
        edited();
      },
      KeyboardType::phone, &contact_rules::phoneOrEmail);
  telephone_->setObjectName(QStringLiteral("telephone"));
  column->addWidget(telephone_);

  email_ = form_parts::field(
      trText("Email du client"), shown(c.email),
      [this](const QString& v) {
        client_->email = v.toStdString();
        edited();
      },
      KeyboardType::emailAddress);
  email_->setObjectName(QStringLiteral("email"));
  column->addWidget(email_);

  auto* typeRow = new QVBoxLayout;
  typeRow->addWidget(textLabel(trText("Type client:"), 14, QColor(0x13, 0x13, 0x13), QFont::Medium,
                               this));
  std::vector<DropDownItem<ClientType>> items;
  for (ClientType t : {ClientType::REVENDEUR, ClientType::PARTICULIER, ClientType::ENTREPRISE}) {
    items.push_back(DropDownItem<ClientType>::text(t, QString::fromLatin1(enumLabel(t).data())));
  }
  type_ = new XDropDownSimple<ClientType>(
      std::move(items), c.clientType.value_or(ClientType::PARTICULIER),
      [this](const ClientType& t) {
        client_->clientType = t;
        edited();
      });
  type_->setObjectName(QStringLiteral("clientType"));
  typeRow->addWidget(type_);
  column->addLayout(typeRow);

  save_ = XButton::secondary([this] { save(); }, trText("Enregistre"), {.width = 130});
  save_->setObjectName(QStringLiteral("save"));
  column->addWidget(save_, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, save_);
}

void ClientCardAdd::edited() {
  if (onEdited_) onEdited_(*client_);
}

void ClientCardAdd::save() {
  if (!allowed() || !XTextFieldText::validateAll(this)) return;
  if (onSave_) onSave_(client_);
}

void ClientCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
