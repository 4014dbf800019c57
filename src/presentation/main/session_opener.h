#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/login_services.h"

namespace zelvora {

// Opening a session, shared by the sign-in and the registration.

// After a sign-in: loads the signed-in state of `account`, synchronises the
// structures and accounts, registers the permanent controllers and opens the
// home page (and the structures list when the account has several), under the
// loading overlay.
QCoro::Task<> openSignedInSession(std::shared_ptr<LoginServices> services, UserAccount account);

// After a registration: registers the permanent controllers, fills the session
// with the new structure and account (their stores finish later) and opens the
// home page.
void openRegisteredSession(Structure structure, UserAccount account);

}  // namespace zelvora
