#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/observable.h"
#include "core/page_controller.h"
#include "domain/models/structure.h"
#include "infrastructure/dal/services/login_services.h"
#include "presentation/core/text_editing_controller.h"
#include "presentation/core/x_text_field_text.h"

namespace zelvora {

class SignaturePad;

// What the registration and settings controller and the add-structure
// controller share: the edited structure and its form's rules, the company
// types, the invoice models, the signature and the creation of a further
// structure.
class StructureSetupController : public PageController {
  Q_OBJECT

 public:
  explicit StructureSetupController(std::shared_ptr<LoginServices> loginServices);

  void refreshApp();

  // A new structure as the forms start it: margin 10, stock alert 10, the
  // default measure model and the currency of the structure in use (that of
  // a first structure when it has none).
  static Structure newStructure();
  // The invoice-model drawings among the application's compiled assets.
  static std::vector<std::string> initModelPdf();
  // The flag of a two-letter country code (regional-indicator letters); the
  // empty text for a shorter code.
  static QString currencyToEmoji(const QString& code);

  // The company types matching `typed` (all when empty); `societeType` takes it.
  void societeTypeChanged(const QString& typed);
  // A chosen company type.
  void societeTypeChosen(const QString& chosen);

  // Stores `structure` as a further structure of the account (not the one in
  // use), its id first in the user's list of structures; then closes the page.
  // When nothing was stored the error shows and the page stays.
  QCoro::Task<bool> createAnotherStructure(Structure structure);

  // The signature pad's drawing uploaded as the structure's signature.
  QCoro::Task<> handleSaveButtonPressed();
  // Drops the signature and clears the pad.
  void handleClearButtonPressed();

  TextEditingController societeTypeField;
  const TextFieldValidator contactValidator;
  const TextFieldValidator structureNameValidator;
  const TextFieldValidator structureAddressValidator;

  // The widgets of the structure form and the measure-model form (set by the pages).
  QPointer<QWidget> structureFormKey;
  QPointer<QWidget> modelMesureFormKey;
  QPointer<SignaturePad> signatureKey;

  Observable<bool> refreshFlag{false};
  Observable<std::string> appName{""};
  Observable<std::string> packageName{""};
  Observable<std::string> version{""};
  Observable<std::string> buildNumber{""};
  ObservableList<std::string> modelPdfList;
  ObservableList<Structure> structureList;
  ObservableList<QString> societeTypes;
  ObservableList<QString> societeTypeSuggestions;
  // The structure the forms edit: a new one, or a copy of the one in use.
  Structure editedStructure;
  // Work under way (a creation or a switch): the controls wait for it.
  Observable<bool> busy{false};

  const std::shared_ptr<LoginServices> loginServices;

 protected:
  // Writes a new account code and reads the application's information.
  void startSetup();
  // After a further structure was stored and the user saved.
  virtual QCoro::Task<> afterStructureCreated() { co_return; }
  bool validateStructureForm();
};

// Clears the controller's `busy` when a step ends, where the controller still exists.
struct StructureSetupBusyGuard {
  QPointer<StructureSetupController> controller;
  ~StructureSetupBusyGuard() {
    if (controller) controller->busy = false;
  }
};

}  // namespace zelvora
