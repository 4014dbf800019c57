#pragma once

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "domain/models/user_account.h"

namespace zelvora {

// The user accounts of the current structure as the shell holds them (the
// menu controller), and their reload. Registered in the service locator under
// this type.
class UserListSource {
 public:
  virtual ~UserListSource() = default;

  virtual ObservableList<UserAccount>& users() = 0;
  // Pulls the accounts again; the list is replaced when the answer is not
  // empty.
  virtual QCoro::Task<> getAllUser() = 0;

  // The registered source; nullptr when there is none.
  static UserListSource* current();
};

}  // namespace zelvora
