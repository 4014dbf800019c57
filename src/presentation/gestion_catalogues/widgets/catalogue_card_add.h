#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "core/observable.h"
#include "domain/models/catalogue.h"
#include "presentation/core/components/form_fields.h"
#include "presentation/gestion_catalogues/controllers/catalogue_pictures.h"

namespace zelvora {

class FormGate;
class HttpClient;
class PictureGrid;
class XButton;

// The creation form: "Description de votre creation", the pictures of the
// creation ("Image de creation") and of its pattern ("Ajouter un patron"),
// and "Enregistre". It edits the entry `source` holds and starts again from
// it whenever `source` changes. "Enregistre" validates, sends the picked
// pictures (each once; a failed or refused one stops the save), writes their
// addresses into the entry and hands it over; the picks are then cleared.
// Roles that may not open "/catalogues/create" see the broken-link view
// instead.
class CatalogueCardAdd : public QWidget {
  Q_OBJECT

 public:
  using OnSave = std::function<void(const Catalogue&)>;
  using Files = CataloguePictures::Files;

  CatalogueCardAdd(Observable<Catalogue>& source, OnSave onSave, QWidget* parent = nullptr);

  const Catalogue& record() const { return record_; }
  const CataloguePictures& pictures() const { return pictures_; }
  // "catalogueLabel".
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  PictureGrid* imagesGrid() const { return images_; }
  PictureGrid* patronsGrid() const { return patrons_; }
  XButton* saveButton() const { return save_; }
  bool showsBrokenLink() const;

  // "Enregistre": true once the entry was handed over.
  QCoro::Task<bool> save();
  // A tap on a grid: the picker's answer replaces the set's picks.
  void pickImages();
  void pickPatrons();

 private:
  void load(const Catalogue& entry);
  void buildFields();
  void showPictures();
  // After a pick: the pictures, and the form marked while it holds picks.
  void showPicks();
  QCoro::Task<> saveTapped();

  OnSave onSave_;
  Catalogue record_;
  // The client pictures go through (a registered one in tests).
  std::shared_ptr<HttpClient> client_;
  CataloguePictures pictures_;
  // Counts the loads, so that a save overtaken by a new entry drops its result.
  int loads_ = 0;
  bool saving_ = false;
  FormGate* gate_ = nullptr;
  FormFields fields_;
  PictureGrid* images_ = nullptr;
  PictureGrid* patrons_ = nullptr;
  XButton* save_ = nullptr;
};

}  // namespace zelvora
