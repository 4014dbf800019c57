#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "domain/models/user_account.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class UserAccountServices;

// The dashboard's collaborator picker: "TOUT" (id -1, every collaborator)
// first, then the structure's collaborators; choosing one calls back with it.
class SelectUserAccountNulable : public QWidget {
  Q_OBJECT

 public:
  using Selected = std::function<void(const UserAccount&)>;

  SelectUserAccountNulable(Selected onSelect, std::shared_ptr<UserAccountServices> services,
                           QWidget* parent = nullptr);

  // The pseudo-account of every collaborator.
  static UserAccount tout();
  const std::vector<UserAccount>& entries() const { return entries_; }
  XDropDownSimple<UserAccount>* dropDown() const { return dropDown_; }
  // Reloads the collaborators and builds the entries again.
  QCoro::Task<> reload();

 private:
  void rebuild();

  Selected onSelect_;
  std::shared_ptr<UserAccountServices> services_;
  std::vector<UserAccount> entries_;
  XDropDownSimple<UserAccount>* dropDown_ = nullptr;
};

}  // namespace zelvora
