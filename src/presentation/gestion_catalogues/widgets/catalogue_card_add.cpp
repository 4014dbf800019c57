/*
 * Runs the form that creates or edits one catalogue entry. Each entry from the source goes through
 * load, which starts the state afresh and builds the fields if the gate allows the page. Taps on
 * the grids replace the picks and mark the form as holding unsaved input; the button starts save,
 * which uploads into a copy of the record and hands it to onSave_ only if that succeeds. The
 * coroutine shares two members with the rest: loads_ tells it that another entry came in
 * meanwhile, and saving_ keeps out picks and a second save.
 */
#include "presentation/gestion_catalogues/widgets/catalogue_card_add.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/service_locator.h"
#include "presentation/core/components/form_gate.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/page_text.h"
#include "presentation/core/save_hold.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/gestion_catalogues/widgets/picture_grid.h"

namespace zelvora {
namespace {

// Null when no upload client is registered.
std::shared_ptr<HttpClient> uploadClient() {
  const auto registered = ServiceLocator::instance().find<UploadClient>();
  return registered ? registered->client : nullptr;
}

}  // namespace

// client_ is declared before pictures_ and so is built first, which pictures_ needs as it takes
// the raw pointer. The gate is created before the binding because load uses it.
CatalogueCardAdd::CatalogueCardAdd(Observable<Catalogue>& source, OnSave onSave, QWidget* parent)
    : QWidget(parent),
      onSave_(std::move(onSave)),
      client_(uploadClient()),
      pictures_(client_.get()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  gate_ = new FormGate;
  column->addWidget(gate_);
  source.bind(this, [this](const Catalogue& entry) { load(entry); });
}

bool CatalogueCardAdd::showsBrokenLink() const { return gate_->showsBrokenLink(); }

void CatalogueCardAdd::load(const Catalogue& entry) {
  // Makes a save still waiting for its upload see a different count and give up. That save then
  // leaves saving_ alone, so it is cleared here.
  ++loads_;
  saving_ = false;
  record_ = entry;
  // A new object drops the picks made for the previous entry.
  pictures_ = CataloguePictures(client_.get());
  unsaved_input::setHeld(this, false);
  if (gate_->check("/catalogues/create")) buildFields();
}

void CatalogueCardAdd::buildFields() {
  auto* fields = new QWidget;
  auto* v = new QVBoxLayout(fields);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(10);

  // Runs again for each entry that passes the gate, so the old definitions go first. The fields
  // reach the entry through the accessor below, which returns the member itself: input lands
  // directly in record_.
  fields_.clear();
  fields_.add(v,
              std::vector<FieldDef<Catalogue>>{
                  {.key = "catalogueLabel",
                   .label = QStringLiteral("Description de votre creation"),
                   .member = &Catalogue::label,
                   .validator = form_parts::required(QStringLiteral("Le nom du catalogue est requis")),
                   .look = FieldLook::greyOnWhite,
                   .maxLines = 2}},
              [this]() -> Catalogue& { return record_; });

  v->addWidget(textLabel(QStringLiteral("Image de creation"), 14, Qt::black, QFont::DemiBold,
                         nullptr));
  images_ = new PictureGrid([this] { pickImages(); });
  images_->setObjectName(QStringLiteral("catalogueImages"));
  v->addWidget(images_);

  v->addWidget(textLabel(QStringLiteral("Ajouter un patron"), 14, Qt::black, QFont::DemiBold,
                         nullptr));
  patrons_ = new PictureGrid([this] { pickPatrons(); });
  patrons_->setObjectName(QStringLiteral("cataloguePatrons"));
  v->addWidget(patrons_);

  save_ = XButton::secondary(
      [this] { startDetached(saveTapped(), "saveCatalogue"); }, QStringLiteral("Enregistre"),
      {.width = 120});
  save_->setObjectName(QStringLiteral("catalogueSave"));
  save_->runsSaves();
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(save_);
  v->addLayout(row);

  gate_->setFields(fields);
  showPictures();
}

void CatalogueCardAdd::showPictures() {
  // The grids are null until buildFields has run once.
  if (images_) images_->showSet(record_.urlsImages, pictures_.pickedImages());
  if (patrons_) patrons_->showSet(record_.urlsImagesPatron, pictures_.pickedPatrons());
}

void CatalogueCardAdd::showPicks() {
  // Pictures picked and not sent are the user's input.
  unsaved_input::setHeld(this, pictures_.pickedImages() || pictures_.pickedPatrons());
  showPictures();
}

void CatalogueCardAdd::pickImages() {
  // Picks are refused during a save, so the set being uploaded does not change under it.
  if (saving_) return;
  pictures_.pickImages(ImagePicker::current().pickImages(window()));
  showPicks();
}

void CatalogueCardAdd::pickPatrons() {
  if (saving_) return;
  pictures_.pickPatrons(ImagePicker::current().pickImages(window()));
  showPicks();
}

// Drops the result of save, leaving a task without a value for the button to start.
QCoro::Task<> CatalogueCardAdd::saveTapped() { co_await save(); }

QCoro::Task<bool> CatalogueCardAdd::save() {
  // Taken before the first wait, because the code after the upload goes back into this same hold.
  const SaveHold hold = SaveHold::current();
  if (showsBrokenLink() || !gate_->fields() || saving_) co_return false;
  if (!fields_.validate()) co_return false;
  // The form can be closed while the upload runs, so `self` has to be tested before any member is
  // touched after the wait.
  QPointer<CatalogueCardAdd> self(this);
  const int load = loads_;
  saving_ = true;
  // The upload writes into a copy, so a failed one leaves record_ as the user sees it.
  Catalogue entry = record_;
  const bool sent = co_await pictures_.uploadInto(entry);
  // If the count was 3 at the start and a new entry made it 4, the result belongs to the old entry
  // and is dropped. saving_ is not reset on this path: load has done so, and a newer save may have
  // set it again.
  if (!self || loads_ != load) co_return false;
  saving_ = false;
  if (!sent) co_return false;
  record_ = std::move(entry);
  showPictures();
  // Has to be in place while onSave_ runs, so that the call happens under the hold taken at the
  // start.
  const SaveHold::Resume saving(hold);
  if (onSave_) onSave_(record_);
  co_return true;
}

}  // namespace zelvora
