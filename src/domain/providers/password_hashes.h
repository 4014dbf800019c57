#pragma once

#include <QSettings>
#include <cstdint>
#include <string_view>

namespace zelvora {

// The device's slow salted hashes of the passwords of the accounts signed in,
// created or saved here, one preferences entry per account id. The password
// itself is never kept.
class PasswordHashes {
 public:
  explicit PasswordHashes(QSettings& settings) : settings_(settings) {}

  // Replaces the account's hash with one of `password`.
  void remember(std::int64_t accountId, std::string_view password);
  // True when the account has a hash on this device and `password` matches it.
  bool matches(std::int64_t accountId, std::string_view password) const;
  // True when the account has a hash on this device.
  bool has(std::int64_t accountId) const;
  void forget(std::int64_t accountId);

 private:
  QSettings& settings_;
};

}  // namespace zelvora
