#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "domain/models/client.h"

namespace zelvora {

class XDropDownBase;

// The point of sale's client picker: "Client divers" (a walk-in client with
// no id), the selected client, then the structure's clients, each once and
// each in bold; choosing one runs the change action with it.
class SelectClientFacture : public QWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(const Client&)>;

  SelectClientFacture(const Client& selected, const std::vector<Client>& clients, Changed onChanged,
                      QWidget* parent = nullptr);

  // The entries in the order shown; records compared field by field.
  static std::vector<Client> entries(const Client& selected, const std::vector<Client>& clients);
  static Client clientDivers();

  XDropDownBase* dropDown() const { return dropDown_; }
  const std::vector<Client>& shownEntries() const { return entries_; }

 private:
  std::vector<Client> entries_;
  XDropDownBase* dropDown_ = nullptr;
};

}  // namespace zelvora
