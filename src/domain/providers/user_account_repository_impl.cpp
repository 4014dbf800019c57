/*
 * Signs users in, creates, updates and deletes their accounts, and checks passwords, using the
 * local database first where it can and the backend otherwise. Passwords are kept apart from the
 * account records: a hash in the preferences lets a later login or check succeed without a
 * request, and a changed password is held aside for the push of that change. The signed-in user
 * and structure ids live in the preferences, from which `getLocalUser` finds the account again.
 * Coroutines that go on using the database, a client or the preferences after a wait copy those
 * shared pointers into locals beforehand.
 */
#include "domain/providers/user_account_repository_impl.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/config/http_clients.h"
#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/default_contact_us.h"
#include "domain/providers/password_changes.h"
#include "domain/providers/reply_limits.h"
#include "domain/store/contact_us_config_schema.h"

namespace zelvora {
namespace {

constexpr std::string_view kInvalidReply = "Réponse du serveur invalide";

// The account of a login or creation reply, or none when it is not a usable account.
std::optional<UserAccount> replyAccount(const HttpReply& reply) {
  if (!reply.json || !reply.json->is_object()) return std::nullopt;
  const Json& j = *reply.json;
  // Both keys are looked for in the raw JSON before the conversion, and both fields again after
  // it. A reply such as {"id": 7} therefore gives no account, as it has no role; a conversion that
  // throws is logged and ends the same way.
  if (!j.contains("id") || j.at("id").is_null() || !j.contains("role") || j.at("role").is_null()) {
    return std::nullopt;
  }
  try {
    std::optional<UserAccount> account = record::fromJson<UserAccount>(j);
    if (!account || !account->id || !account->role) return std::nullopt;
    return account;
  } catch (const std::exception& e) {
    logError(errorText(e));
    return std::nullopt;
  }
}

HttpRequest::Pairs loginQuery(const std::string& identifier, const std::string& password) {
  HttpRequest::Pairs query;
  query.emplace_back("phoneOrEmail", identifier);
  query.emplace_back("password", password);
  return query;
}

// A request whose reply holds one record of R, read under that record's limits.
template <class R>
HttpRequest oneRecordRequest(std::string method, std::string path, std::string body = {},
                             HttpRequest::Pairs query = {}) {
  HttpRequest request;
  request.method = std::move(method);
  request.path = std::move(path);
  request.body = std::move(body);
  request.query = std::move(query);
  // The limits depend on R, so R must be the type the reply is then read as.
  request.jsonLimits = replyRecordLimits<R>();
  return request;
}

// Wraps a client owned elsewhere: the deleter does nothing, so the client must outlive every
// pointer made here.
std::shared_ptr<HttpClient> processClient(HttpClient& client) {
  return std::shared_ptr<HttpClient>(&client, [](HttpClient*) {});
}

// Today at `hour`:00, the seconds and smaller units those of now.
DateTime todayAt(const DateTime& now, int hour) {
  const DateTimeFields f = now.fields();
  return DateTime::local(f.year, f.month, f.day, hour, 0);
}

// The two ids are written together so that the user and the structure in use stay a pair. Callers
// pass 0 as the structure of an account that has none.
void writeSignedIn(QSettings& preferences, std::int64_t userId, std::int64_t structureId) {
  preferences.setValue("userAccountId", QVariant::fromValue<qint64>(userId));
  preferences.setValue("currentStructureId", QVariant::fromValue<qint64>(structureId));
}

}  // namespace

UserAccountRepositoryImpl::UserAccountRepositoryImpl(std::shared_ptr<HttpClient> client,
                                                     std::shared_ptr<QSettings> preferences,
                                                     std::shared_ptr<HttpClient> quietClient)
    : client_(client ? std::move(client) : processClient(HttpClients::mainClient())),
      quietClient_(quietClient ? std::move(quietClient)
                               : processClient(HttpClients::quietClient())),
      preferences_(preferences ? std::move(preferences) : registeredPreferences()) {}

void UserAccountRepositoryImpl::withoutCredentials(UserAccount& account) {
  account.password.reset();
  account.accessToken.reset();
  account.refreshToken.reset();
}

// Tries the accounts stored on the device, then the backend. Only a local match avoids the
// request: an unknown phone number, a disabled account or a password that differs from the stored
// hash all lead to the backend, whose answer decides. `result`, when given, is called once just
// before a return, with an account only on success.
QCoro::Task<std::optional<UserAccount>> UserAccountRepositoryImpl::loginUser(
    std::string identifier, std::string password, LoginResult result) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  const std::shared_ptr<HttpClient> client = client_;
  const std::shared_ptr<QSettings> preferences = preferences_;
  // Refers to the preferences held just above, which therefore have to live as long as this
  // object.
  PasswordHashes hashes(*preferences);

  // A matching account of the current structure, checked against the device's hash.
  const auto structureId = SessionState::shared()->currentStructure->id;
  const std::vector<UserAccount> candidates = userAccounts(*db)
                                                  .deleteAtIsNull()
                                                  .structureIdEqualTo(structureId)
                                                  .phoneEqualTo(identifier)
                                                  .sortByUpdateAtDesc()
                                                  .findAll();
  for (const UserAccount& account : candidates) {
    if (!account.id || account.enabled == false) continue;
    if (!hashes.matches(*account.id, password)) continue;
    // A local match moves the signed-in ids but writes nothing to the database, so the account
    // keeps its dates.
    writeSignedIn(*preferences, *account.id, account.structureId.value_or(0));
    if (result) result(std::string(), 200, account);
    co_return account;
  }

  const HttpReply reply = co_await client->send(oneRecordRequest<UserAccount>(
      "POST", "/api/auth/login", std::string(), loginQuery(identifier, password)));
  if (reply.status != 200) {
    // Status 0 is passed on as 200 with no account, so a callback has to look at the account, not
    // at the status alone, to tell a login from a failure.
    if (result) result(reply.statusMessage, reply.status == 0 ? 200 : reply.status, std::nullopt);
    co_return std::nullopt;
  }
  std::optional<UserAccount> account = replyAccount(reply);
  if (!account) {
    logError(std::string("The login reply holds no account"));
    if (result) result(std::string(kInvalidReply), 502, std::nullopt);
    co_return std::nullopt;
  }
  // Cleared before the write, so that neither the database, the callback nor the caller receives
  // the reply's password or tokens.
  withoutCredentials(*account);
  account->lastConnectedAt = Clock::now();
  account->updateAt = Clock::now();
  db->write([&](objectdb::WriteTxn& txn) { db->collection<UserAccount>().put(txn, *account); });
  writeSignedIn(*preferences, *account->id, account->structureId.value_or(0));
  // Lets a later login with this password be matched on the device, provided the account is found
  // there by phone and current structure.
  hashes.remember(*account->id, password);
  if (result) result(reply.statusMessage, 200, account);
  co_return account;
}

// Fills in what a new account lacks. Both dates and the structure list are replaced whatever they
// held; the id, the working hours and the password are set only when missing.
void UserAccountRepositoryImpl::prepareNew(UserAccount& account) {
  const DateTime now = Clock::now();
  account.createAt = now;
  account.updateAt = now;
  if (!account.id) account.id = getId();
  if (!account.checkInAt) account.checkInAt = todayAt(now, 8);
  if (!account.checkOutAt) account.checkOutAt = todayAt(now, 18);
  if (!account.password) account.password = std::string();
  const auto structureId = SessionState::shared()->currentStructure->id;
  // The list holds exactly one id: {12} when the current structure is 12, {0} when there is none.
  account.structureListIds = std::make_shared<std::vector<std::int64_t>>(
      std::vector<std::int64_t>{structureId.value_or(0)});
}

// The account is taken by reference, so it must live until this task ends; the callers ensure that
// by awaiting the call while the account is their own local. A reply without a usable account
// throws, which leaves the callers before they store anything.
QCoro::Task<UserAccount> UserAccountRepositoryImpl::createThroughBackend(
    std::shared_ptr<HttpClient> client, const UserAccount& account) {
  // The backend needs the password in the body; nothing logs the body.
  const std::string body = record::toJson(account).dump();
  const HttpReply reply =
      co_await client->send(oneRecordRequest<UserAccount>("POST", "/api/auth/create/user", body));
  std::optional<UserAccount> created = replyAccount(reply);
  if (!created) {
    logError(std::string("The account creation reply holds no account"));
    throw HttpError(HttpErrorKind::kUnreadableReply, std::string(kInvalidReply));
  }
  withoutCredentials(*created);
  co_return *created;
}

// Creates an account and makes it the signed-in one, unlike `createUserAccountCollaborateur`,
// which leaves the signed-in ids as they are.
QCoro::Task<UserAccount> UserAccountRepositoryImpl::createUserAccount(UserAccount account) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  const std::shared_ptr<QSettings> preferences = preferences_;
  prepareNew(account);
  // Copied now because the account that comes back has its password removed, and the hash is made
  // from this one. It is empty when the caller gave none, and then no hash is stored.
  const std::string password = account.password.value_or(std::string());

  UserAccount created = co_await createThroughBackend(client_, account);
  // The backend already holds it: stored, not pushed.
  const std::optional<UserAccount> stored = db->write([&](objectdb::WriteTxn& txn) {
    // The ids are written only after the put has succeeded, with the id the record was really
    // stored under.
    const std::int64_t id = db->collection<UserAccount>().put(txn, created);
    writeSignedIn(*preferences, id, created.structureId.value_or(0));
    return db->collection<UserAccount>().get(txn, id);
  });
  const UserAccount result = stored.value_or(created);
  if (!password.empty()) PasswordHashes(*preferences).remember(*result.id, password);
  co_return result;
}

// Creates an account for someone else while the signed-in user stays signed in. With a current
// structure the creation request is enough; without one the record is also marked pending and
// pushed.
QCoro::Task<UserAccount> UserAccountRepositoryImpl::createUserAccountCollaborateur(
    UserAccount account) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  const std::shared_ptr<QSettings> preferences = preferences_;
  const std::shared_ptr<SynchronisationSmartRepository> synchroniser = _synchronisationRepository;
  prepareNew(account);
  account.apiObjetId = SessionState::shared()->accountReference();
  // Without a record of the current structure the account belongs to the
  // signed-in account's structure, and the users' push carries it too: the
  // creation route alone does not file it under a structure the backend lacks.
  const bool structureMissing = !SessionState::shared()->currentStructure->id;
  if (structureMissing) {
    // For example, with no current structure and a signed-in user of structure 7, an account
    // without a structure gets 7 and the list {7}. If the user has no structure either, the list
    // is {0} and no push follows.
    if (!account.structureId) account.structureId = SessionState::shared()->currentUser->structureId;
    account.structureListIds = std::make_shared<std::vector<std::int64_t>>(
        std::vector<std::int64_t>{account.structureId.value_or(0)});
  }
  const std::string password = account.password.value_or(std::string());

  UserAccount created = co_await createThroughBackend(client_, account);
  const bool push = structureMissing && account.structureId;
  if (push) {
    // The reply replaces the prepared account, so the structure chosen above is put back before
    // the record is stored and pushed.
    created.structureId = account.structureId;
    created.structureListIds = account.structureListIds;
  }
  const std::optional<UserAccount> stored = db->write([&](objectdb::WriteTxn& txn) {
    const std::int64_t id = db->collection<UserAccount>().put(txn, created);
    // Marked in the same transaction as the put, so that the record and its pending change are
    // stored together.
    if (push) PendingChanges::mark(txn, UserAccount::kClassName, id);
    return db->collection<UserAccount>().get(txn, id);
  });
  const UserAccount result = stored.value_or(created);
  if (!password.empty()) PasswordHashes(*preferences).remember(*result.id, password);
  if (push) {
    // Detached: the caller gets the new account without waiting for the push. It starts after the
    // write, so the record and its mark are already there to be read.
    startDetached(pushWhenOnline(synchroniser, UserAccount::kClassName, *result.id),
                  "UserAccount push");
  }
  co_return result;
}

// Stores changes to an account and takes care of a new password separately, since the record
// itself is stored without one. The order is hold, store, settle: the password is held before
// `updateRecord`, then tied to the pending version that the update produced.
QCoro::Task<UserAccount> UserAccountRepositoryImpl::updateLocalUser(UserAccount account) {
  // Copied before `withoutCredentials` clears it in the account.
  const std::optional<std::string> password = account.password;
  if (account.id && account.id == SessionState::shared()->currentUser->id) {
    // Only the signed-in user's own change touches the preferences, so editing another account
    // does not switch the session.
    writeSignedIn(*preferences_, *account.id, account.structureId.value_or(0));
  }
  withoutCredentials(account);
  PasswordHashes hashes(*preferences_);
  // A new password goes to the backend with this change's push, which may
  // start before the store returns: held first, tied to the change after.
  const bool changed =
      password && !password->empty() && account.id && !hashes.matches(*account.id, *password);
  const std::shared_ptr<PasswordChanges> changes = PasswordChanges::shared(changed);
  if (changed) changes->hold(*account.id, *password);
  std::int64_t id = 0;
  try {
    id = updateRecord(account);
  } catch (...) {
    // The change was not stored, so no push will carry it and the held password must not linger.
    // The error still reaches the caller.
    if (changed) changes->forget(*account.id);
    throw;
  }
  if (changed) {
    const std::optional<std::int64_t> version = database->read([&](const objectdb::Txn& txn) {
      return PendingChanges::versionOf(txn, UserAccount::kClassName, id);
    });
    // A version means that the change is still pending and the held password waits for it. Without
    // one there is no change left to tie it to, so it is dropped.
    if (version) {
      changes->settle(id, *version);
    } else {
      changes->forget(id);
    }
  }
  // Hashed only after the store has succeeded; a failed update leaves the old password valid on
  // the device.
  if (password && !password->empty()) hashes.remember(id, *password);
  co_return getUserById(id).value_or(account);
}

std::optional<UserAccount> UserAccountRepositoryImpl::getLocalUser() const {
  // A preference that was never written reads as id 0.
  return getUserById(preferences_->value("userAccountId", 0).toLongLong());
}

std::optional<UserAccount> UserAccountRepositoryImpl::getUserById(std::int64_t id) const {
  return database->collection<UserAccount>().get(id);
}

// The structure ids whose accounts belong to the session. With current structure 5 the list is
// {5}; with none and a user of structure 7 it is {none, 7}, so accounts without a structure still
// count.
std::vector<std::optional<std::int64_t>> UserAccountRepositoryImpl::sessionStructureIds() {
  const SessionState& session = *SessionState::shared();
  std::vector<std::optional<std::int64_t>> ids{session.currentStructure->id};
  if (!session.currentStructure->id && session.currentUser->structureId) {
    ids.push_back(session.currentUser->structureId);
  }
  return ids;
}

// Applies to one account the same rule as the query of `findAllUserAccounts`: not deleted, and of
// one of the session's structures. The two must change together.
bool UserAccountRepositoryImpl::ofSession(const UserAccount& account) {
  if (account.deleteAt) return false;
  const auto ids = sessionStructureIds();
  return std::find(ids.begin(), ids.end(), account.structureId) != ids.end();
}

QCoro::Task<std::vector<UserAccount>> UserAccountRepositoryImpl::findAllUserAccounts(
    Reading reading) {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await pull(reading);
  co_return userAccounts(*db)
      .deleteAtIsNull()
      .structureIdIn(sessionStructureIds())
      .sortByUpdateAtDesc()
      .findAll();
}

// Finds which of the given accounts the password belongs to and returns the first match, or none.
// Accounts with a hash on the device are settled by it alone; those without one are put aside and
// asked of the backend only if no hash matched.
QCoro::Task<std::optional<std::int64_t>> UserAccountRepositoryImpl::verifyPassword(
    std::vector<UserAccount> accounts, std::string password) {
  const std::shared_ptr<HttpClient> client = quietClient_;
  const std::shared_ptr<QSettings> preferences = preferences_;
  if (password.empty()) co_return std::nullopt;
  std::vector<UserAccount> withoutHash;
  for (const UserAccount& account : accounts) {
    if (!account.id) continue;
    const PasswordHashes hashes(*preferences);
    if (!hashes.has(*account.id)) {
      if (account.phone && !account.phone->empty()) withoutHash.push_back(account);
    } else if (hashes.matches(*account.id, password)) {
      co_return account.id;
    }
  }
  // The connection is probed only when some account still needs the backend.
  if (withoutHash.empty() || !co_await connectivityProbe()->isConnected()) co_return std::nullopt;
  for (const UserAccount& account : withoutHash) {
    const HttpReply reply = co_await client->send(oneRecordRequest<UserAccount>(
        "POST", "/api/auth/login", std::string(), loginQuery(*account.phone, password)));
    if (reply.status != 200) continue;
    const std::optional<UserAccount> answered = replyAccount(reply);
    // The login is made by phone number, so the reply may be for another account than the one
    // being checked; only the same id counts.
    if (!answered || answered->id != account.id) continue;
    // Remembered so that the next check of this account needs no request.
    PasswordHashes(*preferences).remember(*account.id, password);
    co_return account.id;
  }
  co_return std::nullopt;
}

QCoro::Task<bool> UserAccountRepositoryImpl::deleteUser(UserAccount& account) {
  // Clears the caller's own object, as the account is taken by reference, before the deletion
  // handles the record.
  withoutCredentials(account);
  co_return deleteRecord(account);
}

// Refreshes the stored contact details when online, then answers from the database, so that the
// online and offline paths end in the same read. The built-in details are used only when nothing
// is stored.
QCoro::Task<ContactUsConfig> UserAccountRepositoryImpl::getContactUsConfig() {
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  const std::shared_ptr<HttpClient> quiet = quietClient_;
  const std::shared_ptr<ConnectivityProbe> probe = connectivityProbe();
  if (co_await probe->isConnected()) {
    const HttpReply reply =
        co_await quiet->send(oneRecordRequest<ContactUsConfig>("GET", "/api/contactUs/"));
    logLine("getContactUsConfig " + reply.bodyText());
    // A reply without a record stores nothing: the stored or built-in one stays.
    if (reply.json && reply.json->is_object()) {
      ContactUsConfig config =
          record::fromJson<ContactUsConfig>(*reply.json).value_or(ContactUsConfig{});
      logLine("getContactUsConfig01 " + record::toString(config));
      db->write(
          [&](objectdb::WriteTxn& txn) { db->collection<ContactUsConfig>().put(txn, config); });
    }
  }
  const std::optional<ContactUsConfig> stored = db->collection<ContactUsConfig>().get(1);
  co_return stored ? *stored : defaultContactUs();
}

}  // namespace zelvora
