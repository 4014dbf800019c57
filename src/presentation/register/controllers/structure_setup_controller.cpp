/*
 * Prepares and checks the structure a form edits, and stores a further structure for the account.
 * Form input gathers in editedStructure: the company type and the signature are written there at
 * once, and reach storage when the structure is saved. createAnotherStructure takes the structure
 * as an argument, stores it, adds its id to the user's list, then calls afterStructureCreated so a
 * subclass can react. Its busy flag is shared with the subclasses and lets one such operation run
 * at a time.
 */
#include "presentation/register/controllers/structure_setup_controller.h"

#include <QDirIterator>
#include <QSettings>

#include <algorithm>
#include <utility>

#include "core/config/http_error.h"
#include "core/log.h"
#include "core/random_string.h"
#include "core/translation_store.h"
#include "domain/providers/repository_frame.h"
#include "domain/providers/session_state.h"
#include "infrastructure/dal/image_upload.h"
#include "infrastructure/session/session_records.h"
#include "presentation/core/app_identity.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/register/widgets/signature_pad.h"

namespace zelvora {
namespace {

constexpr int kAccountCodeLength = 40;

// Returns the message to show, or nullopt when the text is accepted; only the empty text is
// refused, so a single space passes.
std::optional<QString> requiredName(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Le nom de la structutre est requis");
  return std::nullopt;
}

std::optional<QString> requiredPlace(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Le lieu de la structutre est requis");
  return std::nullopt;
}

// The illustration of the default measure model: a setting.
std::string armLengthPicture() {
  const QSettings settings;
  return settings.value("structure/defaultMeasureImage", QString()).toString().toStdString();
}

}  // namespace

StructureSetupController::StructureSetupController(std::shared_ptr<LoginServices> services)
    : contactValidator([](const QString& text) { return contact_rules::phoneOrEmail(text); }),
      structureNameValidator(&requiredName),
      structureAddressValidator(&requiredPlace),
      loginServices(std::move(services)) {
  // Only the full list is filled here; societeTypeSuggestions stays empty until a type is typed or
  // chosen.
  societeTypes.assignAll({QStringLiteral("ETS"), QStringLiteral("SA"), QStringLiteral("SARL"),
                          QStringLiteral("SARS"), QStringLiteral("SNC"), QStringLiteral("SCS")});
}

// The value itself means nothing. Flipping it gives the flag a different value at each call, which
// plain assignment of true would not.
void StructureSetupController::refreshApp() { refreshFlag = !refreshFlag(); }

Structure StructureSetupController::newStructure() {
  Structure s;
  s.margeProduit = 10.0;
  s.alertStock = 10;
  // The currency of the structure in use, else that of a first structure.
  const Structure& current = *SessionState::shared()->currentStructure;
  // Code, name and flag are taken together from one source, so they cannot describe different
  // currencies. The first-structure branch leaves the flag unset.
  if (current.currencyCode && !current.currencyCode->empty()) {
    s.currencyCode = current.currencyCode;
    s.currencyName = current.currencyName;
    s.currencyFlag = current.currencyFlag;
  } else {
    s.currencyCode = kFirstCurrencyCode;
    s.currencyName = kFirstCurrencyName;
  }
  auto model = std::make_shared<ModelMesureEmbedded>(ModelMesureEmbedded{
      .id = 0,
      .structureId = 0,
      .titre = "Longueur de bras",
      .description =
          " longueur de pointe externe de l’épaule au poignet mesuré le long du côté extérieur.",
      .valeurMin = 0.0,
      .valeurMax = 200.0,
      .clientSexe = ClientSexe::MIXTE});
  const std::string picture = armLengthPicture();
  // Without the setting, urlImage is left unset rather than given an empty address.
  if (!picture.empty()) model->urlImage = picture;
  // The parentheses select the count-and-value constructor: one element, holding the model built
  // above.
  s.modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>(
      1, std::move(model));
  return s;
}

std::vector<std::string> StructureSetupController::initModelPdf() {
  std::vector<std::string> paths;
  // Walks the compiled resources, so the list depends on what was built into the application and
  // not on the disk.
  QDirIterator it(QStringLiteral(":/assets"), QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.contains(QLatin1String("model_pdf/")) && path.contains(QLatin1String(".svg"))) {
      // For example, ":/assets/model_pdf/a.svg" is listed as "assets/model_pdf/a.svg".
      paths.push_back(path.mid(2).toStdString());  // without ":/"
    }
  }
  // QDirIterator promises no order; sorting keeps the models in the same places from one run to
  // the next.
  std::sort(paths.begin(), paths.end());
  return paths;
}

QString StructureSetupController::currencyToEmoji(const QString& code) {
  if (code.size() < 2) return QString();
  QString flag;
  for (int i = 0; i < 2; ++i) {
    // Capital letters are expected: for "FR", F (70) gives 127467 and R (82) gives 127479, the two
    // symbols drawn together as the flag. Characters after the second are ignored.
    const char32_t symbol = static_cast<char32_t>(code.at(i).unicode()) + 127397;
    flag += QString::fromUcs4(&symbol, 1);
  }
  return flag;
}

void StructureSetupController::societeTypeChanged(const QString& typed) {
  std::vector<QString> matching;
  for (const QString& type : societeTypes) {
    // The match ignores case and may fall anywhere in the type: "sa" suggests SA, SARL and SARS.
    if (typed.isEmpty() || type.toLower().contains(typed.toLower())) matching.push_back(type);
  }
  societeTypeSuggestions.assignAll(std::move(matching));
  // The typed text is kept even when it matches no suggestion, so a company type outside the list
  // is possible.
  editedStructure.societeType = typed.toStdString();
}

void StructureSetupController::societeTypeChosen(const QString& chosen) {
  // After a choice the suggestions return to the full list, otherwise they would stay narrowed to
  // the last typed text.
  societeTypeSuggestions.assignAll(societeTypes.items());
  editedStructure.societeType = chosen.toStdString();
  societeTypeField.setText(chosen);
}

void StructureSetupController::startSetup() {
  if (const auto prefs = registeredPreferences()) {
    // Each call replaces the stored code with a new random one; without preferences none is
    // written.
    prefs->setValue("apiObjetId", QString::fromStdString(getRandomString(kAccountCodeLength)));
  }
  const AppIdentity id = appIdentity();
  appName = id.appName;
  packageName = id.packageName;
  version = id.version;
  buildNumber = id.buildNumber;
}

bool StructureSetupController::validateStructureForm() {
  // The form widget is the first source; without it the same three rules are applied to
  // editedStructure, where an absent value is checked as an empty text.
  if (structureFormKey) return XTextFieldText::validateAll(structureFormKey);
  const Structure& s = editedStructure;
  const auto text = [](const std::optional<std::string>& v) {
    return QString::fromStdString(v.value_or(std::string()));
  };
  return !structureNameValidator(text(s.name)) && !contactValidator(text(s.email)) &&
         !structureAddressValidator(text(s.adresse));
}

QCoro::Task<bool> StructureSetupController::createAnotherStructure(Structure structure) {
  if (busy() || !validateStructureForm()) co_return false;
  QPointer<StructureSetupController> self(this);
  busy = true;
  const StructureSetupBusyGuard guard{self};
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  const std::shared_ptr<SessionState> session = SessionState::shared();
  structure.apiObjetId = session->accountReference();
  // The new structure may start as a copy of an existing one; dropping the id keeps it from being
  // taken for that one.
  structure.id.reset();
  const std::shared_ptr<LoginServices> services = loginServices;
  std::optional<Structure> created;
  try {
    created = co_await services->createAnotherStructure(std::move(structure));
  } catch (const std::exception& e) {
    logError("createAnotherStructure: " + std::string(e.what()));
  }
  if (created && created->id) {
    UserAccount user = *session->currentUser;
    // A new list is built because the copied user shares its list with the session's user through
    // the pointer. With 4 and 2 in the list and 9 just created, the result is 9, 4, 2.
    auto ids = std::make_shared<std::vector<std::int64_t>>(1, *created->id);
    if (user.structureListIds) {
      ids->insert(ids->end(), user.structureListIds->begin(), user.structureListIds->end());
    }
    user.structureListIds = std::move(ids);
    co_await updateUsersInfo(std::move(user));
    // Runs while the overlay is still up, and is skipped when the controller has gone since it is
    // a call on it.
    if (self) co_await afterStructureCreated();
  }
  // Reached after success and after a caught exception alike, so the overlay does not stay over
  // the page.
  overlay->dismiss();
  if (!created || !created->id) {
    // The page stays with what was typed.
    CustomToast::errorToast();
    co_return false;
  }
  if (self) {
    if (Router* router = Navigator::instance().router()) router->back();
  }
  co_return true;
}

QCoro::Task<> StructureSetupController::handleSaveButtonPressed() {
  QPointer<StructureSetupController> self(this);
  // An empty pad ends the step silently, leaving the current signature in place.
  if (!signatureKey || signatureKey->isEmpty()) co_return;
  // The drawing is turned into bytes before the upload suspends, so the pad is not needed
  // afterwards.
  QByteArray png = signatureKey->toPng();
  std::string address;
  try {
    address = co_await uploadImageByte(std::move(png));
  } catch (const std::exception&) {
    co_return;  // the main client has shown its toast
  }
  if (!self) co_return;
  // Changes the edited structure only; the signature becomes part of the stored one when the form
  // is saved.
  editedStructure.signatureDeLaDirectionPath = address;
  refreshApp();
  CustomToast::successToast();
}

// Works on the edited structure and the pad alone, without starting a save.
void StructureSetupController::handleClearButtonPressed() {
  editedStructure.signatureDeLaDirectionPath = std::string();
  refreshApp();
  if (signatureKey) signatureKey->clear();
}

}  // namespace zelvora
