#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/observable.h"
#include "presentation/register/controllers/structure_setup_controller.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "infrastructure/dal/services/login_services.h"
#include "presentation/core/text_editing_controller.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

// The registration of a new account (its first structure and its owner), the
// list of the user's structures and the switch between them, and the settings
// of the structure in use.
class RegisterController : public StructureSetupController {
  Q_OBJECT

 public:
  explicit RegisterController(std::shared_ptr<LoginServices> loginServices);

  // Writes a new account code, reads the application's information, the
  // invoice models and the user's structures.
  QCoro::Task<> onInit() override;
  QCoro::Task<> onReady() override;

  // The page's query part: "isForCreate" sets the create mode (and a new
  // edited structure).
  void applyPageParameters(const std::map<std::string, std::string>& parameters);
  // The edited structure for the mode: a new one, or a copy of the one in use.
  void resetEditedStructure();

  // The current user's structures: those of `structureListIds` and the
  // user's `structureId`, newest change first.
  QCoro::Task<> getAllStructure();
  // The wizard's continue and cancel controls.
  void continueStep();
  void cancelStep();

  // The wizard's last step: stores the first structure (once, even over
  // retries) and creates its owner; on success the owner and the structure
  // become the session's and the home page replaces the wizard. Any failure
  // leaves the wizard on its last step with `errorMessage` set.
  QCoro::Task<> createStructure();

  // Picks a picture and uploads it into `field` (logo or profile picture).
  QCoro::Task<> pickPicture(TextEditingController* field);

  // Shows the stored structures that belong to the current user.
  void showUserStructures();

  // Makes `chosen` the structure in use: the user and the structure are
  // saved, the full synchronisation runs under the overlay with its progress,
  // then the home page replaces the stack.
  QCoro::Task<> switchStructure(Structure chosen);

  // Saves the settings form's structure as the structure in use, then
  // closes the page. Without a structure in use (the backend holds none of
  // the account's) nothing is saved: a warning says so and the page stays.
  QCoro::Task<bool> updateStructure(Structure structure);
  static constexpr const char* kNoStructureText =
      "Aucune structure n'est enregistrée pour ce compte : les réglages ne peuvent pas être "
      "enregistrés.";
  // The settings' signature "Annuler": drops the signature and saves the form.
  void handleAnnulerButtonPressed();

  TextEditingController structureNameField;
  TextEditingController structureContactField;
  TextEditingController structureAddressField;
  TextEditingController structureLogoField;
  TextEditingController firstNameField;
  TextEditingController lastNameField;
  TextEditingController phoneField;
  TextEditingController passwordField;
  TextEditingController profileImageField;
  // The settings form's address, copied into `adresse` at the save.
  TextEditingController addressField;

  const TextFieldValidator phoneValidator;
  const TextFieldValidator firstNameValidator;
  const TextFieldValidator lastNameValidator;
  const TextFieldValidator passwordValidator;

  // The widgets holding the wizard's company and owner fields (set by the page).
  QPointer<QWidget> companyFormKey;
  QPointer<QWidget> userFormKey;

  Observable<int> currentStep{0};
  Observable<bool> createMode{false};
  // What the last failed step tells the user; empty when nothing failed.
  Observable<QString> errorMessage{QString()};

 private:
  bool validateCompanyForm();
  bool validateUserForm();
  // The owner's account over `structure`; true once it exists and is usable.
  QCoro::Task<bool> createUserAccount(Structure structure);
  void fail(const QString& message);

  // The first structure once stored: a retry reuses it and its account code.
  std::optional<Structure> storedStructure_;
  // Every stored structure not deleted, newest change first: kept as the store
  // changes, so a structure created elsewhere shows in the list at once.
  ObservableList<Structure> storedStructures_;
};

}  // namespace zelvora
