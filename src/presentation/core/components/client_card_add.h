#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "domain/models/client.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class XButton;
class XTextFieldText;

// The client form. Every change goes straight into the client it was given;
// "Enregistre" validates and hands that same client to `onSave`. A role
// without "/clients/create" gets the no-permission view instead.
class ClientCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<Client>)>;
  // Called after each change written into the client.
  using Edited = std::function<void(const Client&)>;

  ClientCardAdd(std::shared_ptr<Client> client, Save onSave, Edited onEdited = {},
                QWidget* parent = nullptr);

  const std::shared_ptr<Client>& client() const { return client_; }
  bool allowed() const { return nom_ != nullptr; }
  XTextFieldText* nomField() const { return nom_; }
  XTextFieldText* telephoneField() const { return telephone_; }
  XTextFieldText* emailField() const { return email_; }
  XDropDownSimple<ClientType>* typeField() const { return type_; }
  XButton* saveButton() const { return save_; }

  // Validates every field; when they pass, calls onSave with the client.
  void save();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void edited();

  std::shared_ptr<Client> client_;
  Save onSave_;
  Edited onEdited_;
  XTextFieldText* nom_ = nullptr;
  XTextFieldText* telephone_ = nullptr;
  XTextFieldText* email_ = nullptr;
  XDropDownSimple<ClientType>* type_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
