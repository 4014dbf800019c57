/*
 * Builds the client form and hands the edited client to the save callback once its fields pass.
 * The constructor stacks the text fields, the type choice and the save button in one column, all
 * tied to the record held in `client_`. When the role gate gives no column, construction stops
 * there: the form keeps no fields, `allowed()` answers false and `save()` does nothing.
 */
#include "presentation/core/components/client_card_add.h"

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

std::vector<FieldDef<Client>> clientFieldDefs() {
  // The telephone rule accepts an e-mail address as well as a number. The email field has no
  // validator, so it may stay empty.
  return {{.key = "nomComplet",
           .label = trText("Nom du client"),
           .member = &Client::nomComplet,
           .keyboard = KeyboardType::name,
           .validator = form_parts::required(QStringLiteral("Le nom est requis"))},
          {.key = "telephone",
           .label = trText("Telephone du client"),
           .member = &Client::telephone,
           .keyboard = KeyboardType::phone,
           .validator = &contact_rules::phoneOrEmail},
          {.key = "email",
           .label = trText("Email du client"),
           .member = &Client::email,
           .keyboard = KeyboardType::emailAddress}};
}

}  // namespace

// A null `client` starts from a blank record.
ClientCardAdd::ClientCardAdd(std::shared_ptr<Client> client, Save onSave, QWidget* parent)
    : QWidget(parent),
      client_(std::make_shared<Client>(client ? *client : Client{})),
      onSave_(std::move(onSave)) {
  setObjectName(QStringLiteral("ClientCardAdd"));
  QVBoxLayout* column = form_parts::gatedColumn(this, "/clients/create", 15, 0);
  if (column == nullptr) return;
  const auto record = [this]() -> Client& { return *client_; };

  fields_.add(column, clientFieldDefs(), record);

  // A client without a type shows PARTICULIER; the callback is what writes a type into the record.
  type_ = form_parts::labelledChoice<ClientType>(
      column, this, "clientType", trText("Type client:"),
      form_parts::enumItems(
          {ClientType::REVENDEUR, ClientType::PARTICULIER, ClientType::ENTREPRISE}),
      client_->clientType.value_or(ClientType::PARTICULIER), [this](const ClientType& t) {
        client_->clientType = t;
      });

  save_ = form_parts::saveButton(this, column, [this] { save(); });
}

void ClientCardAdd::save() {
  // Testing `allowed()` first keeps a refused form from ever reaching `onSave_`.
  if (!allowed() || !fields_.validate()) return;
  if (onSave_) onSave_(client_);
}

void ClientCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

}  // namespace zelvora
