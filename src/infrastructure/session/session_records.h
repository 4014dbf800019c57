#pragma once

#include <QCoroTask>

#include <string>

#include "domain/models/contact_us_config.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"

namespace zelvora {

// Copies `structure` into the session's current structure, then, when it has
// an id, stores it through the structure repository.
QCoro::Task<> updateStructureInfo(Structure structure);
// Copies `user` into the session's current user, then, when it has an id,
// stores it through the user-account repository.
QCoro::Task<> updateUsersInfo(UserAccount user);
// Gives the signed-in user's account, as stored, the colour `color`, and
// stores it as updateUsersInfo does; nothing else of the account changes.
QCoro::Task<> updateUsersColor(std::string color);
// Copies `config` into the support contact record registered in the service locator.
void updateContactUsInfo(const ContactUsConfig& config);

}  // namespace zelvora
