#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "domain/models/client.h"
#include "presentation/core/components/form_fields.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class XButton;

// The client form. It edits its own copy of the client it was given, so that
// leaving without saving changes nothing else; "Enregistre" validates and
// hands the edited copy to `onSave`. A role without "/clients/create" gets the
// no-permission view instead.
class ClientCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<Client>)>;

  ClientCardAdd(std::shared_ptr<Client> client, Save onSave, QWidget* parent = nullptr);

  // The client being edited (the form's copy).
  const std::shared_ptr<Client>& client() const { return client_; }
  bool allowed() const { return !fields_.empty(); }
  // "nomComplet", "telephone", "email"; null without the right.
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XDropDownSimple<ClientType>* typeField() const { return type_; }
  XButton* saveButton() const { return save_; }

  // Validates every field; when they pass, calls onSave with the client.
  void save();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<Client> client_;
  Save onSave_;
  FormFields fields_;
  XDropDownSimple<ClientType>* type_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
