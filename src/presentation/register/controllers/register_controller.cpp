/*
 * Runs three flows over the shared structure form: a three-step registration wizard, the switch
 * between a user's structures, and the saving of the settings. The wizard advances through
 * currentStep; its last step stores the structure, then its owner, and puts the session's former
 * structure back when a request fails. The list has two layers: storedStructures_ holds what the
 * store has, and showUserStructures filters it into structureList. onInit must come before
 * createStructure, because it writes the account code that the creation reads from the
 * preferences. Several coroutines hold a QPointer to the controller and test it after suspending,
 * since the page may have closed meanwhile.
 */
#include "presentation/register/controllers/register_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QDirIterator>
#include <QSettings>

#include <algorithm>
#include <utility>

#include "core/config/http_error.h"
#include "core/config/main_http_interceptor.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "core/random_string.h"
#include "core/translation_store.h"
#include "domain/providers/repository_frame.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/image_upload.h"
#include "infrastructure/dal/services/equipement_services.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_records.h"
#include "platform/files/file_picker.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/follow_rows.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/main/session_opener.h"
#include "presentation/register/widgets/signature_pad.h"

namespace zelvora {
namespace {

constexpr const char* kDefaultError = "Un probleme est survenu";

// An empty text stands both for missing preferences and for a key that is not set; the caller
// cannot tell them apart.
std::string preference(const char* key) {
  const auto prefs = registeredPreferences();
  return prefs ? prefs->value(key).toString().toStdString() : std::string();
}

std::string textOf(const TextEditingController& field) { return field.text().toStdString(); }

// What a failed request tells the user: the backend's message, else our own text.
QString failureText(const std::exception& e) {
  // The pointer cast gives null for an exception that is not an HttpError, which then falls
  // through to the translated default text.
  if (const auto* http = dynamic_cast<const HttpError*>(&e)) {
    return QString::fromStdString(MainHttpInterceptor::toastText(*http));
  }
  return QString::fromStdString(zelvora::tr(kDefaultError));
}

// All four flags must be true. One that is not makes createUserAccount report a failure even
// though the request itself went through.
bool usable(const UserAccount& account) {
  return account.enabled == true && account.credentialsNonExpired == true &&
         account.accountNonLocked == true && account.accountNonExpired == true;
}

void openHome() {
  if (Router* router = Navigator::instance().router()) router->offAll(Routes::HOME());
}

// Puts back the "busy" mark however the step ends.
std::optional<QString> requiredFirstName(const QString& text) {
  // A validator answers with the message to show, or nullopt when the text is accepted, so a
  // negated call reads as "valid".
  if (text.isEmpty()) return QStringLiteral("Votre nom est requis");
  return std::nullopt;
}

std::optional<QString> requiredLastName(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Votre prenom est requis");
  return std::nullopt;
}

}  // namespace

RegisterController::RegisterController(std::shared_ptr<LoginServices> services)
    : StructureSetupController(std::move(services)),
      phoneValidator([](const QString& text) { return contact_rules::phoneOrEmail(text); }),
      firstNameValidator(&requiredFirstName),
      lastNameValidator(&requiredLastName),
      passwordValidator([](const QString& text) { return contact_rules::password(text); }) {
  // The structures and the user's list of them as stored, whoever changed them.
  StoreChanges::follow(this, [this](const objectdb::Changes& changes) {
    const std::shared_ptr<LoginServices> services = loginServices;
    // Applies the reported changes to storedStructures_, loading the affected structures by id;
    // the last function keeps deleted ones out.
    const bool structures = services && applyStoreItems<Structure>(
        changes, storedStructures_,
        [services](const std::vector<std::int64_t>& ids) { return services->storedStructures(ids); },
        [](const Structure& s) { return !s.deleteAt; });
    // The user record matters as well: its structureId and structureListIds decide what is shown,
    // so the list can change when no structure did.
    if (structures || changes.touches(UserAccount::kClassName)) showUserStructures();
  });
}

QCoro::Task<> RegisterController::onInit() {
  QPointer<RegisterController> self(this);
  co_await PageController::onInit();
  // The controller may be destroyed while the base class initialises; members must not be touched
  // before this test.
  if (!self) co_return;
  startSetup();
  resetEditedStructure();
  modelPdfList.assignAll(initModelPdf());
  co_await getAllStructure();
}

QCoro::Task<> RegisterController::onReady() { co_return; }

void RegisterController::applyPageParameters(
    const std::map<std::string, std::string>& parameters) {
  const auto it = parameters.find("isForCreate");
  // Without the parameter the current mode and the edited structure stay as they are. With it, any
  // value other than "true" turns the create mode off.
  if (it == parameters.end()) return;
  createMode = it->second == "true";
  resetEditedStructure();
}

void RegisterController::resetEditedStructure() {
  // Assigned by value, so typing in the form does not alter the session's structure. The mode must
  // be set before this runs, which is why applyPageParameters calls it again after changing
  // createMode.
  editedStructure = createMode() ? newStructure() : *SessionState::shared()->currentStructure;
  addressField.setText(QString::fromStdString(editedStructure.adresse.value_or(std::string())));
  societeTypeField.setText(
      QString::fromStdString(editedStructure.societeType.value_or(std::string())));
}

QCoro::Task<> RegisterController::getAllStructure() {
  QPointer<RegisterController> self(this);
  const std::shared_ptr<LoginServices> services = loginServices;
  // The services pointer is held locally, so the object stays alive across this suspension even if
  // the controller does not.
  std::vector<Structure> all = co_await services->getAllStructures();
  if (!self) co_return;
  storedStructures_.assignAll(std::move(all));
  showUserStructures();
  refreshApp();
}

// Filters a copy, so storedStructures_ keeps the structures of other users and the filter can run
// again when the user changes. For a user with structureId 7 and structureListIds 3 and 9, stored
// structures 3, 5 and 7 give a list of 3 and 7, in their stored order.
void RegisterController::showUserStructures() {
  std::vector<Structure> all = storedStructures_.items();
  const UserAccount& user = *SessionState::shared()->currentUser;
  const auto mine = [&user](const Structure& s) {
    if (!s.id) return false;
    if (user.structureId == s.id) return true;
    // A user without a list still sees the structure matched by structureId above.
    if (!user.structureListIds) return false;
    const auto& ids = *user.structureListIds;
    return std::find(ids.begin(), ids.end(), *s.id) != ids.end();
  };
  std::erase_if(all, [&](const Structure& s) { return !mine(s); });
  structureList.assignAll(std::move(all));
}

bool RegisterController::validateCompanyForm() {
  // With a form widget set, its fields are validated as a group; without one, the same rules run
  // directly on the field texts. In that fallback the && stops at the first invalid field.
  if (companyFormKey) return XTextFieldText::validateAll(companyFormKey);
  return !contactValidator(structureContactField.text()) &&
         !structureNameValidator(structureNameField.text()) &&
         !structureAddressValidator(structureAddressField.text());
}

bool RegisterController::validateUserForm() {
  if (userFormKey) return XTextFieldText::validateAll(userFormKey);
  return !firstNameValidator(firstNameField.text()) && !lastNameValidator(lastNameField.text()) &&
         !phoneValidator(phoneField.text()) && !passwordValidator(passwordField.text());
}

void RegisterController::continueStep() {
  // Steps 0 and 1 advance once their own form is valid. Step 2 starts the creation and leaves
  // currentStep alone, so a failure finds the wizard where it was.
  switch (currentStep()) {
    case 0:
      if (validateCompanyForm()) currentStep = 1;
      break;
    case 1:
      if (validateUserForm()) currentStep = 2;
      break;
    case 2:
      startDetached(createStructure(), "createStructure");
      break;
    default:
      break;
  }
}

void RegisterController::cancelStep() {
  if (currentStep() > 0) currentStep = currentStep() - 1;
}

void RegisterController::fail(const QString& message) {
  errorMessage = message;
  CustomToast::errorToast(message);
}

QCoro::Task<> RegisterController::createStructure() {
  // This return and the next come before the guard exists, so a second press cannot clear the busy
  // mark of a creation already running.
  if (busy()) co_return;
  // Both forms first: nothing is stored for a registration that cannot finish.
  if (!validateCompanyForm() || !validateUserForm()) co_return;
  QPointer<RegisterController> self(this);
  busy = true;
  // The guard lives in the coroutine frame and clears busy at every exit below, early returns
  // included.
  const StructureSetupBusyGuard guard{QPointer<StructureSetupController>(self.data())};
  errorMessage = QString();
  const std::shared_ptr<SessionState> session = SessionState::shared();
  const auto prefs = registeredPreferences();
  // An invalid QVariant records that the key was absent, which lets the rollback remove the key
  // instead of writing an empty value.
  const QVariant previousCurrent = prefs ? prefs->value("currentStructureId") : QVariant();
  const Structure previousStructure = *session->currentStructure;
  // Nothing half-made stays the structure in use.
  const auto restore = [&] {
    session->updateSessionStructureInfo(previousStructure);
    if (!prefs) return;
    if (previousCurrent.isValid()) {
      prefs->setValue("currentStructureId", previousCurrent);
    } else {
      prefs->remove("currentStructureId");
    }
  };

  Structure structure;
  // For example, the structure is stored with id 12 and the owner's request then fails: the next
  // press finds 12 here, skips the creation request and goes straight to the owner, so no second
  // structure is created.
  if (storedStructure_) {
    // A retry: the structure stored by the failed attempt, with what was typed since.
    structure = *storedStructure_;
    structure.name = textOf(structureNameField);
    structure.email = textOf(structureContactField);
    structure.urlMediaLogo = textOf(structureLogoField);
    structure.adresse = textOf(structureAddressField);
  } else {
    const std::shared_ptr<LoginServices> services = loginServices;
    std::optional<Structure> created;
    try {
      // The texts are copied out of the fields before the request suspends, so later typing does
      // not change what is sent.
      std::string code = preference("apiObjetId");
      std::string name = textOf(structureNameField);
      std::string contact = textOf(structureContactField);
      std::string logo = textOf(structureLogoField);
      std::string address = textOf(structureAddressField);
      created = co_await services->createStructure(std::move(code), std::move(name),
                                                   std::move(contact), std::move(logo),
                                                   std::move(address));
    } catch (const std::exception& e) {
      logError("createStructure: " + std::string(e.what()));
      restore();
      if (self) fail(failureText(e));
      co_return;
    }
    if (!self) co_return;
    // A reply without an id counts as a failure, since the structure could not be identified
    // afterwards.
    if (!created || !created->id) {
      restore();
      fail(QString::fromStdString(zelvora::tr(kDefaultError)));
      co_return;
    }
    structure = *created;
    // Remembered before the owner is attempted, because that second request can fail on its own.
    storedStructure_ = structure;
  }

  // The owner is created over the new structure's id.
  session->updateSessionStructureInfo(structure);
  Structure owned = structure;
  const bool done = co_await createUserAccount(std::move(owned));
  if (!done) {
    restore();
    co_return;
  }
  // Cleared only once the owner exists; clearing it sooner would make a retry store another
  // structure.
  storedStructure_.reset();
}

// Reports its failures itself through fail and returns false; the caller is left to roll the
// session back. The session is opened last, after the account has passed the usable check.
QCoro::Task<bool> RegisterController::createUserAccount(Structure structure) {
  QPointer<RegisterController> self(this);
  const std::shared_ptr<LoginServices> services = loginServices;
  UserAccount account;
  try {
    // The structure's own code: a retry keeps the code of the first attempt.
    std::string code = structure.apiObjetId.value_or(std::string());
    std::string firstName = textOf(firstNameField);
    std::string lastName = textOf(lastNameField);
    std::string phone = textOf(phoneField);
    std::string picture = textOf(profileImageField);
    std::string password = textOf(passwordField);
    account = co_await services->createUserAccount(std::move(code), std::move(firstName),
                                                   std::move(lastName), std::move(phone),
                                                   std::move(picture), std::move(password));
  } catch (const std::exception& e) {
    if (self) fail(failureText(e));
    co_return false;
  }
  if (!self) co_return false;
  if (!usable(account)) {
    fail(QString::fromStdString(zelvora::tr(kDefaultError)));
    co_return false;
  }
  // The typed password is not kept once the account exists.
  passwordField.clear();
  openRegisteredSession(std::move(structure), std::move(account));
  co_return true;
}

QCoro::Task<> RegisterController::pickPicture(TextEditingController* field) {
  QPointer<RegisterController> self(this);
  // The field is watched apart from the controller, since the upload can outlast either one.
  QPointer<TextEditingController> target(field);
  const std::optional<std::filesystem::path> file = FilePicker::current().pickImage();
  if (!file) co_return;
  std::string extension = file->extension().string();
  // extension() keeps the leading dot: ".png" becomes "png", and a file name without an extension
  // gives an empty text.
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  std::string address;
  try {
    address = co_await uploadImage(std::move(extension), *file, "profil");
  } catch (const UnsupportedImageType&) {
    CustomToast::errorToast(QString::fromStdString(zelvora::tr("Vérifier votre fichier svp...")));
    co_return;
  } catch (const HttpError&) {
    co_return;  // the main client has shown its toast
  }
  if (!self || !target) co_return;
  target->setText(QString::fromStdString(address));
  refreshApp();
}

// Ignores a structure without an id. The order matters: selections are given back while the former
// structure is still in use, then the user and the structure are saved, and only then does the
// synchronisation run.
QCoro::Task<> RegisterController::switchStructure(Structure chosen) {
  if (busy() || !chosen.id) co_return;
  QPointer<RegisterController> self(this);
  busy = true;
  const StructureSetupBusyGuard guard{QPointer<StructureSetupController>(self.data())};
  const auto overlay = AppLoadingOverlay::instance();
  const std::string text = zelvora::tr("Traitement en cours...");
  overlay->show(text);
  // The sale being made in the structure left gives its units back first.
  EquipementServices().giveBackSelections();
  const std::shared_ptr<SessionState> session = SessionState::shared();
  UserAccount user = *session->currentUser;
  // A changed copy is handed to updateUsersInfo, rather than editing the session's user in place.
  user.structureId = chosen.id;
  co_await updateUsersInfo(std::move(user));
  co_await updateStructureInfo(std::move(chosen));
  const std::shared_ptr<LoginServices> services = loginServices;
  // Overlay and text are captured by value, so progress can be shown without going through the
  // controller. The percentage is cut, not rounded: 42.7 shows as 42%.
  SyncProgress progress = [overlay, text](double percent) {
    overlay->show(text + " " + std::to_string(static_cast<int>(percent)) + "%");
  };
  FullSyncReport report;
  try {
    report = co_await services->syncAllData(std::move(progress));
  } catch (const std::exception& e) {
    logError("switchStructure: " + std::string(e.what()));
    // The exception is turned into a report entry instead of leaving the coroutine, so the overlay
    // is still dismissed and the home page still opens.
    report.failedSteps.push_back("syncAll");
  }
  overlay->dismiss();
  if (!report.ok()) {
    // Nothing is lost: unsent changes stay pending for the next synchronisation.
    CustomToast::errorToast(QString::fromStdString(
        zelvora::tr("Synchronisation incomplete, vos modifications restent sur cet appareil")));
  }
  openHome();
}

// True means the form was valid and the save was started, not that it has finished: the save runs
// detached while the page closes.
QCoro::Task<bool> RegisterController::updateStructure(Structure structure) {
  if (!validateStructureForm()) co_return false;
  if (!SessionState::shared()->currentStructure->id) {
    // The backend holds no structure of this account: there is none to save
    // the settings into, and the page stays as typed.
    CustomToast::warningToast(QString(), nullptr, QString::fromStdString(zelvora::tr(kNoStructureText)));
    co_return false;
  }
  // The session's structure changes only here, after a valid form.
  startDetached(updateStructureInfo(std::move(structure)), "updateStructure");
  if (Router* router = Navigator::instance().router()) router->back();
  // Every open page draws again with the new settings; pages that keep
  // texts of their own take them from the store's report.
  for (QWidget* top : QApplication::topLevelWidgets()) top->update();
  co_return true;
}

void RegisterController::handleAnnulerButtonPressed() {
  // Set to an empty text rather than to no value. An invalid form stops the save, yet the edited
  // structure keeps the emptied signature and the pad is cleared all the same.
  editedStructure.signatureDeLaDirectionPath = std::string();
  // The controller and the structure are passed as parameters because a coroutine keeps its
  // parameters in its own frame, while captures would vanish with the temporary lambda.
  startDetached([](QPointer<RegisterController> self, Structure s) -> QCoro::Task<> {
    if (self) co_await self->updateStructure(std::move(s));
  }(QPointer<RegisterController>(this), editedStructure), "updateStructure");
  refreshApp();
  if (signatureKey) signatureKey->clear();
}

}  // namespace zelvora
