#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "domain/models/embedded/model_mesure_embedded.h"

class QLabel;
class QPushButton;
class QGridLayout;

class QScrollArea;

namespace zelvora {

class PictureBox;
class RegisterController;
class SignaturePad;
class StructureSetupController;
class XButton;
class XTextFieldText;

// The structure's settings form, in its three copies: the settings page on a
// desktop and on a phone (over the registration controller), and the
// add-structure page. Every field writes into the controller's edited
// structure; "Enregistre" validates, uploads a picked logo and saves.
class StructureForm : public QWidget {
  Q_OBJECT

 public:
  enum class Copy { settingsDesktop, settingsPhone, addStructure };

  // Where the location pick starts: the device's position, or none.
  using PositionSource = std::function<QCoro::Task<std::optional<std::pair<double, double>>>()>;
  // Set by the feature that reads the device's position; unset, the map
  // opens on latitude 0, longitude 0.
  static PositionSource& positionSource();

  StructureForm(Copy copy, StructureSetupController* controller, QWidget* parent = nullptr);
  // The form on its white holder in a scroll area owned by `parent`; `horizontal` says whether a
  // form wider than its column scrolls sideways.
  QScrollArea* inScrollArea(QWidget* parent, Qt::ScrollBarPolicy horizontal);

  Copy copy() const { return copy_; }
  // A field by its object name ("name", "email", "adresse", "margeProduit"...).
  XTextFieldText* field(const QString& name) const;
  PictureBox* logoTile() const { return logo_; }
  XButton* saveButton() const;
  XButton* currencyButton() const;
  QLabel* currencyFlag() const { return currency_.flag; }
  QLabel* currencyCode() const { return currency_.code; }
  QLabel* currencyName() const { return currency_.name; }
  QPushButton* mapButton() const;
  QWidget* societeTypeField() const;
  QLabel* societeTypeBox() const { return societeTypeBox_; }
  QWidget* measureSection() const;
  // The measure-model cards, one per model of the working list, in its order.
  const std::vector<QWidget*>& measureCards() const { return measureCards_; }
  SignaturePad* signaturePad() const { return signature_.pad; }
  QWidget* signatureBox() const { return signature_.box; }
  XButton* signatureCancel() const;
  XButton* signatureClear() const;
  XButton* signatureSave() const;
  // The invoice-model tile of position i.
  QPushButton* modelTile(int i) const;
  int modelTileCount() const { return static_cast<int>(tiles_.size()); }

  const std::optional<std::filesystem::path>& pickedLogo() const { return pickedLogo_; }
  std::vector<std::shared_ptr<ModelMesureEmbedded>>& workingModels() { return models_; }

  // Refills the working list of measure models from the edited structure.
  void reloadModels();
  // "Enregistre"; true once the controller's save ran.
  QCoro::Task<bool> save();
  // The map button: the device's position, then the place picker.
  QCoro::Task<> pickLocation();
  // "Changer de monnaie".
  void pickCurrency();
  // A tap on the logo tile.
  void pickLogo();
  // "Ajouter un model de messure": the measure-model form in a dialog; its
  // save adds the model to the working list.
  void addMeasureModel();

 private:
  QCoro::Task<> saveDetached();
  QWidget* buildTypes();
  QWidget* buildCurrency();
  QWidget* buildModels();
  QWidget* buildSignature();
  QWidget* buildMeasures();
  // The cards of the working list, made again after each change of the list.
  void showMeasureModels();
  QWidget* measureCard(const std::shared_ptr<ModelMesureEmbedded>& model);
  // Each card 1/1.15 of the window's width while the list holds fewer than
  // two models, else 1/1.3.
  void sizeMeasureCards();
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Copy copy_;
  QPointer<StructureSetupController> controller_;
  RegisterController* settings_ = nullptr;  // the settings copies' controller
  std::optional<std::filesystem::path> pickedLogo_;
  std::vector<std::shared_ptr<ModelMesureEmbedded>> models_;
  PictureBox* logo_ = nullptr;
  QLabel* societeTypeBox_ = nullptr;
  // The currency row: the flag, the code and the name.
  struct CurrencyRow {
    QLabel* flag = nullptr;
    QLabel* code = nullptr;
    QLabel* name = nullptr;
  } currency_;
  std::vector<QPushButton*> tiles_;
  QWidget* measureRow_ = nullptr;
  std::vector<QWidget*> measureCards_;
  // The signature: the pad in its box, or the stored picture there.
  struct Signature {
    QWidget* box = nullptr;
    SignaturePad* pad = nullptr;
    QWidget* picture = nullptr;
  } signature_;
};

}  // namespace zelvora
