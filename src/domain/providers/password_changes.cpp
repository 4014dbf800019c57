/*
 * Keeps new passwords in memory by account id until the backend accepts the change that carries
 * them. hold() comes first, settle() then attaches the change's version, and accepted() drops the
 * entries whose version was reached.
 */
#include "domain/providers/password_changes.h"

#include <utility>

#include "core/service_locator.h"

namespace zelvora {

std::shared_ptr<PasswordChanges> PasswordChanges::shared(bool create) {
  ServiceLocator& locator = ServiceLocator::instance();
  if (auto registered = locator.find<PasswordChanges>()) return registered;
  if (!create) return nullptr;
  return locator.put(std::make_shared<PasswordChanges>());
}

void PasswordChanges::hold(std::int64_t accountId, std::string password) {
  // Replacing the whole entry also clears the earlier version, so accepting the earlier change
  // cannot drop this password.
  held_[accountId] = Held{std::move(password), std::nullopt};
}

void PasswordChanges::settle(std::int64_t accountId, std::int64_t version) {
  if (const auto it = held_.find(accountId); it != held_.end()) it->second.version = version;
}

std::optional<std::string> PasswordChanges::held(std::int64_t accountId) const {
  const auto it = held_.find(accountId);
  if (it == held_.end()) return std::nullopt;
  return it->second.password;
}

void PasswordChanges::accepted(const std::unordered_map<std::int64_t, std::int64_t>& versions) {
  for (auto it = held_.begin(); it != held_.end();) {
    const auto sent = versions.find(it->first);
    // Settled at version 5, a password goes when 5 or 7 was sent and stays for 4; an unsettled one
    // stays.
    const bool gone =
        it->second.version && sent != versions.end() && sent->second >= *it->second.version;
    it = gone ? held_.erase(it) : std::next(it);
  }
}

}  // namespace zelvora
