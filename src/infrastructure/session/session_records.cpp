#include "infrastructure/session/session_records.h"

// Placeholders until the account and structure repositories are wired in.
namespace zelvora {

QCoro::Task<> updateStructureInfo(Structure) { co_return; }
QCoro::Task<> updateUsersInfo(UserAccount) { co_return; }
void updateContactUsInfo(const ContactUsConfig&) {}

}  // namespace zelvora
