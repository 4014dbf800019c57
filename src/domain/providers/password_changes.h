#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace zelvora {

// Passwords changed on this device that the backend has not accepted yet.
// Held in memory only (never stored, never logged), each travels in the push
// of its account's change and is forgotten once the backend has accepted
// that change. Quitting before then loses it: the change then goes without
// it, and the device's hash alone knows the new password.
class PasswordChanges {
 public:
  // The instance of the local database open now (registered in the service
  // locator); with `create` false, none when nothing was held yet.
  static std::shared_ptr<PasswordChanges> shared(bool create);

  // Holds the account's new password, in place of one held before; it goes
  // with every push of the account until settle() names its change.
  void hold(std::int64_t accountId, std::string password);
  // The change that carries the held password: its pending version.
  void settle(std::int64_t accountId, std::int64_t version);
  std::optional<std::string> held(std::int64_t accountId) const;
  // The backend accepted a request that carried these versions (record id ->
  // version): the passwords of the changes among them, or of older ones,
  // are forgotten.
  void accepted(const std::unordered_map<std::int64_t, std::int64_t>& versions);
  void forget(std::int64_t accountId) { held_.erase(accountId); }
  void clear() { held_.clear(); }

 private:
  struct Held {
    std::string password;
    std::optional<std::int64_t> version;  // none until settled
  };
  std::map<std::int64_t, Held> held_;
};

}  // namespace zelvora
