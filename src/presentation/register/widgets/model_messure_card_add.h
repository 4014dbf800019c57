#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "domain/models/embedded/model_mesure_embedded.h"

namespace zelvora {

class PictureBox;
class XButton;
class XTextFieldText;

// The form of one measure model: its picture, title, description, range and
// clientele. "Enregistre" validates, uploads a picked picture and hands the
// model to `onSave`.
class ModelMessureCardAdd : public QWidget {
  Q_OBJECT

 public:
  using OnSave = std::function<void(const ModelMesureEmbedded&)>;

  ModelMessureCardAdd(std::shared_ptr<ModelMesureEmbedded> model, OnSave onSave,
                      QWidget* parent = nullptr);

  const ModelMesureEmbedded& model() const { return *model_; }
  XTextFieldText* field(const QString& name) const;
  PictureBox* pictureBox() const { return picture_; }
  XButton* saveButton() const { return save_; }
  QWidget* sexeDropDown() const { return sexe_; }
  const std::optional<std::filesystem::path>& pickedImage() const { return pickedImage_; }

  void pickPicture();
  // "Enregistre"; true once `onSave` ran.
  QCoro::Task<bool> save();

 private:
  QCoro::Task<> saveDetached();
  std::shared_ptr<ModelMesureEmbedded> model_;
  OnSave onSave_;
  std::optional<std::filesystem::path> pickedImage_;
  PictureBox* picture_ = nullptr;
  QWidget* sexe_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
