/*
 * Hashes passwords with libsodium and keeps the resulting text in the preferences, one key per
 * account id. remember() writes that text and matches() verifies against it, both after starting
 * the library.
 */
#include "domain/providers/password_hashes.h"

#include <sodium.h>

#include <stdexcept>
#include <string>

namespace zelvora {
namespace {

QString keyOf(std::int64_t accountId) {
  return QStringLiteral("passwordHashes/") + QString::number(accountId);
}

void ensureSodium() {
  // The static runs sodium_init() once; it returns 1 when the library was already started, so only
  // a negative result is a failure.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("The password hashing library could not start");
}

}  // namespace

void PasswordHashes::remember(std::int64_t accountId, std::string_view password) {
  ensureSodium();
  char hash[crypto_pwhash_STRBYTES];
  // The text written holds its own random salt and cost settings, so equal passwords give
  // different texts and only the verify call can compare them.
  if (crypto_pwhash_str(hash, password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("Out of memory while hashing a password");
  }
  settings_.setValue(keyOf(accountId), QString::fromLatin1(hash));
}

bool PasswordHashes::matches(std::int64_t accountId, std::string_view password) const {
  ensureSodium();
  const QByteArray hash = settings_.value(keyOf(accountId)).toString().toLatin1();
  if (hash.isEmpty()) return false;
  return crypto_pwhash_str_verify(hash.constData(), password.data(), password.size()) == 0;
}

bool PasswordHashes::has(std::int64_t accountId) const {
  return !settings_.value(keyOf(accountId)).toString().isEmpty();
}

void PasswordHashes::forget(std::int64_t accountId) { settings_.remove(keyOf(accountId)); }

}  // namespace zelvora
