#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

#include "domain/models/client.h"
#include "domain/models/equipement.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "presentation/core/components/form_fields.h"

class QBoxLayout;
class QVBoxLayout;

namespace zelvora {

class Popover;
class XButton;
class XDateAndTimePicker;

// The form of one task: title, description, start and end, assignee among
// the structure's accounts, an optional client and the products and
// services. Every input is written into the form's task; "Enregistre" hands
// it to onSave once the title is there, a start is chosen and an end, when
// given, comes after the start. A role that may not open "/plannings/create"
// sees the no-permission view instead.
class TacheCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(const Tache&)>;

  TacheCardAdd(Tache tache, Save onSave, QWidget* parent = nullptr);

  const Tache& tache() const { return tache_; }
  // Null when the form is replaced by the no-permission view.
  // "titre", "description".
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  XDateAndTimePicker* startPicker() const;
  XDateAndTimePicker* endPicker() const;
  QWidget* assigneeBox() const { return assignee_; }
  QWidget* clientBox() const { return client_; }
  QWidget* productsBox() const { return products_; }
  XButton* saveButton() const;
  // The assignee, client or product menu open now (null when closed).
  Popover* menu() const { return menu_; }

  // Loads the accounts, clients and products the menus offer.
  QCoro::Task<> init();
  const std::vector<UserAccount>& users() const { return users_; }
  const std::vector<Client>& clients() const { return clientsDisplayed_; }
  const std::vector<Equipement>& equipements() const { return equipements_; }

  void openAssigneeMenu();
  void openClientMenu();
  void openProductMenu();
  void chooseUser(const UserAccount& user);
  void chooseClient(const Client& client);
  void chooseEquipement(const Equipement& equipement);
  void clearAssignee();
  void clearClient();
  void removeEquipement(std::size_t row);

  // "Enregistre".
  void submit();
  // The two date fields one above the other (narrow places), else side by side.
  void setDatesStacked(bool stacked);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  void rebuildAssignee();
  void rebuildClient();
  void rebuildProducts();
  void openCreationPage(const char* route);
  Popover* openMenu(QWidget* anchor, const QString& addLabel, std::function<void()> onAdd,
                    std::vector<std::pair<QWidget*, std::function<void()>>> entries);

  Tache tache_;
  Save onSave_;
  std::vector<UserAccount> users_;
  std::vector<Client> clients_;
  std::vector<Client> clientsDisplayed_;
  std::vector<Equipement> equipements_;
  FormFields fields_;
  // The row (or column) of the start and end pickers.
  QBoxLayout* dates_ = nullptr;
  QWidget* assignee_ = nullptr;
  QWidget* client_ = nullptr;
  QWidget* products_ = nullptr;
  QVBoxLayout* productLines_ = nullptr;
  QPointer<Popover> menu_;
};

}  // namespace zelvora
