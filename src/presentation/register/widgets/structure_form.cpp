/*
 * Builds the structure form in three copies (add, desktop settings, phone settings) and saves it
 * through the controller. The fields write into the controller's editedStructure as they change;
 * the picked logo and the measure models wait in the form until save() puts them there. Changes
 * made outside the fields go the other way: they alter editedStructure and call the controller's
 * refreshApp(), while refresh(), bound to refreshFlag, shows the structure again. The constructor
 * builds the parts in order, and parts such as the model list may ask for a refresh early, so
 * refresh() tests for the last ones. Awaits and dialogs may outlive the form or the controller,
 * hence the QPointers.
 */
#include "presentation/register/widgets/structure_form.h"

#include "presentation/core/components/contact_rules.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/log.h"
#include "core/number_text.h"
#include "infrastructure/dal/image_upload.h"
#include "platform/currency/currency_picker.h"
#include "platform/files/file_picker.h"
#include "platform/maps/place_picker.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/color_for.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/delete_button.h"
#include "presentation/core/line_input.h"
#include "presentation/core/network_image.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "core/translation_store.h"
#include "presentation/core/x_auto_complete_text_form_field.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/controllers/structure_setup_controller.h"
#include "presentation/register/widgets/model_messure_card_add.h"
#include "presentation/register/widgets/picture_box.h"
#include "presentation/register/widgets/signature_pad.h"
#include "presentation/core/palette.h"
#include "presentation/core/save_hold.h"

namespace zelvora {

using palette::kBorder;
using palette::kDark;
using palette::kGrey;
namespace {


QString qtext(const std::optional<std::string>& v) {
  return QString::fromStdString(v.value_or(std::string()));
}

// An absent number gives an empty field rather than a 0 that would look like a stored value.
QString decimalText(const std::optional<double>& v) {
  return v ? QString::fromStdString(doubleToText(*v)) : QString();
}

QLabel* heading(const QString& text, int size, QWidget* parent) {
  QLabel* label = textLabel(text, size, kDark, QFont::Bold, parent);
  label->setWordWrap(true);  // a narrow column wraps it rather than cutting the form
  return label;
}

// A place pin over a folded map, the map button's picture.
QPixmap placeIcon() {
  // Drawn at 44 pixels, twice the 22 it is shown at on the button, so it stays sharp when scaled.
  QPixmap icon(44, 44);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2F, 0x6F, 0x73), 2.5));
  p.setBrush(QColor(0xF5, 0xEF, 0xE6));
  const QPointF fold[6] = {{4, 14}, {16, 8}, {28, 14}, {40, 8}, {40, 36}, {4, 40}};
  p.drawPolygon(fold, 6);
  QPainterPath pin;
  pin.moveTo(22, 38);
  pin.cubicTo(10, 24, 12, 6, 22, 6);
  pin.cubicTo(32, 6, 34, 24, 22, 38);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xD9, 0x30, 0x25));
  p.drawPath(pin);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(22, 17), 4, 4);
  return icon;
}

// One invoice model: its drawing in a 90 x 120 preview, "Varnel-<i>" under it,
// and the marks of the chosen one.
class ModelTile : public QPushButton {
 public:
  // `asset` is a path inside the Qt resources, without the leading ":/". `position` counts from 0,
  // so the first tile reads "Varnel-0".
  ModelTile(const QString& asset, int position, bool phone, QWidget* parent)
      : QPushButton(parent), renderer_(QStringLiteral(":/") + asset), phone_(phone) {
    setText(QStringLiteral("Varnel-") + QString::number(position));
    setFixedSize(110, 158);
    setCursor(Qt::PointingHandCursor);
    // A click toggles the check by itself; refresh() then sets it from the structure's
    // modelFacture, so that the chosen model decides and not the button.
    setCheckable(true);
  }

 protected:
  // Replaces the button's whole painting, so the check marks and the caption have to be drawn by
  // hand.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF preview(10, 4, 90, 120);
    p.fillRect(preview, Qt::white);
    // A drawing that can't be loaded leaves the white preview, and the tile can still be chosen.
    if (renderer_.isValid()) renderer_.render(&p, preview);
    p.setPen(QPen(kBorder, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(preview);
    if (isChecked()) {
      const QColor border =
          phone_ ? QColor(0xFD, 0xFD, 0xFE) : PersonalColors::instance().userColorPers().toQColor();
      const QColor mark = phone_ ? QColor(0xFD, 0xFD, 0xFE)
                                 : PersonalColors::instance().primaryMainPers().toQColor();
      p.setPen(QPen(border, 3));
      // Half of the 3-pixel pen outward, so the border surrounds the preview instead of covering
      // its edge.
      p.drawRect(preview.adjusted(-1.5, -1.5, 1.5, 1.5));
      // A thin dark veil lets the tick stand out on the white drawing.
      p.fillRect(preview, QColor(0, 0, 0, 40));
      p.setPen(QPen(mark, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QPointF c = preview.center();
      const QPointF check[3] = {{c.x() - 14, c.y()}, {c.x() - 4, c.y() + 10}, {c.x() + 16, c.y() - 12}};
      p.drawPolyline(check, 3);
    }
    p.setPen(kDark);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(0, 128, width(), 24), Qt::AlignCenter, text());
  }

 private:
  QSvgRenderer renderer_;
  bool phone_;
};

}  // namespace

// One source for all forms, empty until it is assigned through this reference. pickLocation() does
// without a position while it is empty.
StructureForm::PositionSource& StructureForm::positionSource() {
  static PositionSource source;
  return source;
}

// `controller` must not be null. settings_ is set only for a settings copy whose controller really
// is a RegisterController. The headings follow the copy, while the address field, the signature's
// cancel button and the way of saving follow settings_.
StructureForm::StructureForm(Copy copy, StructureSetupController* controller, QWidget* parent)
    : QWidget(parent), copy_(copy), controller_(controller),
      settings_(copy == Copy::addStructure ? nullptr
                                           : qobject_cast<RegisterController*>(controller)) {
  setObjectName(QStringLiteral("structureForm"));
  StructureSetupController* c = controller;
  Structure& s = c->editedStructure;
  const bool isSettings = copy != Copy::addStructure;
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);

  if (isSettings) v->addWidget(heading(QStringLiteral("Reglages de la structure courante"), 18, this));
  logo_ = new PictureBox(130, [this] { pickLogo(); }, this);
  logo_->setObjectName(QStringLiteral("logo"));
  v->addWidget(logo_);
  if (isSettings) v->addWidget(heading(QStringLiteral("Information sur la structure"), 15, this));

  // A one-line text field writing one text of the edited structure.
  const auto textField = [&](const char* name, const QString& label,
                             std::optional<std::string> Structure::*member,
                             TextFieldValidator validator = {}, int lines = 1,
                             KeyboardType keyboard = KeyboardType::text) {
    // The initial text is read once. The callback keeps the member pointer and looks up
    // editedStructure anew at each change, so it writes to the structure held at that moment; the
    // QPointer turns it into nothing once the controller is gone.
    XTextFieldText::BorderGrisOptions o;
    o.initialValue = qtext(s.*member);
    o.validator = std::move(validator);
    o.checkWhileEditing = true;
    o.keyboardType = keyboard;
    // For one line the option's default is left alone.
    if (lines > 1) o.maxLines = lines;
    QPointer<StructureSetupController> owner(c);
    XTextFieldText* f = XTextFieldText::borderGris(
        kBorder, QColor(0xFD, 0xFD, 0xFE), label,
        [owner, member](const QString& text) {
          if (owner) owner->editedStructure.*member = text.toStdString();
        },
        kDark, o);
    f->setObjectName(QString::fromLatin1(name));
    return f;
  };

  // The validators of name and address come from the controller, so its kind decides the rule for
  // them.
  v->addWidget(textField("name", QStringLiteral("Nom de la structure"), &Structure::name,
                         c->structureNameValidator));
  v->addWidget(textField("email", QStringLiteral("Numero ou email de la structure"),
                         &Structure::email, &contact_rules::structureContact, 1,
                         KeyboardType::emailAddress));
  if (settings_ != nullptr) {
    // In settings the text lives in the controller's addressField, so pickLocation() can replace
    // it from outside. That is why the change callback below does nothing: save() copies the text
    // into the structure.
    XTextFieldText::BorderGrisOptions o;
    o.controllerField = &settings_->addressField;
    o.validator = c->structureAddressValidator;
    o.checkWhileEditing = true;
    o.keyboardType = KeyboardType::streetAddress;
    QPushButton* map = new QPushButton;
    map->setObjectName(QStringLiteral("map"));
    map->setCursor(Qt::PointingHandCursor);
    map->setFixedSize(34, 34);
    map->setIcon(QIcon(placeIcon()));
    map->setIconSize(QSize(22, 22));
    map->setToolTip(QStringLiteral("Adresse de la structure"));
    map->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #E1E1E4; border-radius: 8px; background: #DDEBD9; }"));
    // With `this` as context the connection ends with the form, so a late click can't start a
    // coroutine on a dead one.
    connect(map, &QPushButton::clicked, this,
            [this] { startDetached(pickLocation(), "pickLocation"); });
    o.suffixIcon = map;
    XTextFieldText* address = XTextFieldText::borderGris(
        kBorder, QColor(0xFD, 0xFD, 0xFE), QStringLiteral("Adresse de la structure"),
        [](const QString&) {}, kDark, o);
    address->setObjectName(QStringLiteral("adresse"));
    v->addWidget(address);
  } else {
    v->addWidget(textField("adresse", QStringLiteral("Adresse de la structure"), &Structure::adresse,
                           c->structureAddressValidator, 1, KeyboardType::streetAddress));
  }
  v->addWidget(textField("structureNUI",
                         QStringLiteral("Numéro unique d'identification(SIRET, SIREN, NUI)"),
                         &Structure::structureNUI));
  v->addWidget(textField("structureNC", QStringLiteral("Numéro du contribuable(NC)"),
                         &Structure::structureNC));
  v->addWidget(textField("boitePostal", QStringLiteral("Boite postal(BP)"), &Structure::boitePostal));
  v->addWidget(buildTypes());
  if (isSettings) v->addWidget(heading(QStringLiteral("Reglage produit et vente"), 15, this));
  v->addWidget(textField("slogan", QStringLiteral("Slogan de la structure"), &Structure::slogan));

  // The number fields: digits and points only; what does not read stores nothing.
  const auto numberField = [&](const char* name, const QString& label, QString initial,
                               std::function<void(Structure&, const QString&)> write) {
    // Works as the text fields do, but leaves the conversion to `write`, since the numbers differ
    // in type: decimals for margin, tax and discount, a whole number for the stock alert.
    XTextFieldText::BorderGrisOptions o;
    o.initialValue = std::move(initial);
    o.keyboardType = KeyboardType::number;
    QPointer<StructureSetupController> owner(c);
    XTextFieldText* f = XTextFieldText::borderGris(
        kBorder, QColor(0xFD, 0xFD, 0xFE), label,
        [owner, write = std::move(write)](const QString& text) {
          if (owner) write(owner->editedStructure, text);
        },
        kDark, o);
    f->setObjectName(QString::fromLatin1(name));
    return f;
  };
  auto* rates = new QGridLayout;
  rates->setHorizontalSpacing(12);
  rates->setVerticalSpacing(12);
  rates->addWidget(numberField("margeProduit", QStringLiteral("Marge produit(%)"),
                               decimalText(s.margeProduit),
                               [](Structure& st, const QString& t) { st.margeProduit = decimalOf(t); }),
                   0, 0);
  XTextFieldText* alertStock =
      numberField("alertStock", QStringLiteral("Alert de stock(%)"),
                  s.alertStock ? QString::number(*s.alertStock) : QString(),
                  [](Structure& st, const QString& t) { st.alertStock = wholeOf(t); });
  // The stored alert is an integer, so this field is held to whole numbers, unlike the three
  // beside it.
  alertStock->setWholeNumber();
  rates->addWidget(alertStock, 0, 1);
  rates->addWidget(numberField("tva", QStringLiteral("TVA(%)"), decimalText(s.tva),
                               [](Structure& st, const QString& t) { st.tva = decimalOf(t); }),
                   1, 0);
  rates->addWidget(numberField("remise", QStringLiteral("Remise(%)"), decimalText(s.remise),
                               [](Structure& st, const QString& t) { st.remise = decimalOf(t); }),
                   1, 1);
  v->addLayout(rates);
  v->addWidget(textField("factureBottomText", QStringLiteral("Text de pied de page du devis/factures"),
                         &Structure::factureBottomText, {}, 3, KeyboardType::multiline));
  v->addWidget(buildMeasures());
  v->addWidget(buildCurrency());
  v->addWidget(buildModels());
  v->addWidget(buildSignature());

  XButton::PrimaryOptions saveOptions;
  saveOptions.height = 40;
  saveOptions.width = 160;
  // The button's click can't await, so it starts the save detached; save() reports its own
  // failures.
  XButton* save = XButton::primary([this] { startDetached(saveDetached(), "save"); },
                                   QStringLiteral("Enregistre"), saveOptions);
  save->setObjectName(QStringLiteral("save"));
  save->runsSaves();
  v->addWidget(save, 0, Qt::AlignRight);

  // Gives the controller a way to reach this form.
  c->structureFormKey = this;
  // Needs the row that buildMeasures() made, so it comes after the parts. Binding refreshFlag last
  // means that its callback finds a complete form.
  reloadModels();
  c->refreshFlag.bind(this, [this](bool) { refresh(); });
}

// Makes the type field, with free typing and suggestions. The desktop settings copy has a box
// beside it that shows the type now in the structure.
QWidget* StructureForm::buildTypes() {
  StructureSetupController* c = controller_;
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(12);
  XAutoCompleteOptions o;
  o.controller = &c->societeTypeField;
  o.label = QStringLiteral("Type de societé");
  const bool desktopSettings = copy_ == Copy::settingsDesktop;
  // The desktop settings copy starts empty, the stored type in the box beside.
  c->societeTypeField.setText(desktopSettings ? QString() : qtext(c->editedStructure.societeType));
  // The three callbacks that use the controller test this pointer, as the field may still call
  // them after the controller is gone; the suggestions are then empty.
  QPointer<StructureSetupController> owner(c);
  auto* field = new XAutoCompleteTextFormField<QString>(
      [owner] { return owner ? owner->societeTypeSuggestions.items() : std::vector<QString>{}; },
      [](const QString& type) -> QWidget* { return new QLabel(type); },
      [this, owner, desktopSettings](const QString& type) {
        if (!owner) return;
        // A chosen suggestion and typed text reach the controller by different calls, so it can
        // treat them differently.
        owner->societeTypeChosen(type);
        if (desktopSettings) {
          logLine("societeType -> " + type.toStdString());
          logLine("societeType01 -> " + type.toStdString());
        }
        refresh();
      },
      [this, owner](const QString& text) {
        if (!owner) return;
        owner->societeTypeChanged(text);
        // Only the copy with the box shows the type a second time; the others skip the refresh
        // while the user types.
        if (societeTypeBox_ != nullptr) refresh();
      },
      o, row);
  field->setObjectName(QStringLiteral("societeType"));
  h->addWidget(field, 1);
  if (desktopSettings) {
    // Left empty here; refresh() writes the type, or "-/-" when there is none.
    societeTypeBox_ = textLabel(QString(), 14, kDark, QFont::Bold, row);
    societeTypeBox_->setObjectName(QStringLiteral("societeTypeBox"));
    societeTypeBox_->setMinimumWidth(70);
    societeTypeBox_->setAlignment(Qt::AlignCenter);
    societeTypeBox_->setStyleSheet(QStringLiteral(
        "QLabel { background: #FDFDFE; border: 1px solid #E1E1E4; border-radius: 8px; "
        "padding: 10px; }"));
    h->addWidget(societeTypeBox_);
  }
  return row;
}

// Builds the row of measure cards, empty at first: showMeasureModels() fills it. The section is
// hidden, yet its models are still loaded by reloadModels() and written back by save(), so stored
// ones are kept.
QWidget* StructureForm::buildMeasures() {
  auto* measures = new QWidget(this);
  measures->setObjectName(QStringLiteral("measures"));
  auto* v = new QVBoxLayout(measures);
  v->addWidget(heading(QStringLiteral("Vos models de messure"), 14, measures));
  auto* scroll = new QScrollArea(measures);
  scroll->setObjectName(QStringLiteral("measureCards"));
  scroll->setFrameShape(QFrame::NoFrame);
  // No vertical bar is needed, as sizeMeasureCards() makes the area as high as the cards.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setWidgetResizable(true);
  measureRow_ = new QWidget;
  auto* row = new QHBoxLayout(measureRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Stays last: the cards are inserted before it, and it pushes them to the left.
  row->addStretch(1);
  scroll->setWidget(measureRow_);
  v->addWidget(scroll);
  XButton* add = XButton::secondary([this] { addMeasureModel(); },
                                    QStringLiteral("Ajouter un model de messure"));
  add->setObjectName(QStringLiteral("addMeasureModel"));
  v->addWidget(add);
  measures->hide();  // built, never shown
  return measures;
}

// The labels start empty and are filled by refresh() from the structure, so there is one place
// that decides what they show.
QWidget* StructureForm::buildCurrency() {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(16);
  XButton::SecondaryOptions o;
  XButton* currency =
      XButton::secondary([this] { pickCurrency(); }, QStringLiteral("Changer de monnaie"), o);
  currency->setObjectName(QStringLiteral("currency"));
  h->addWidget(currency);
  currency_.flag = textLabel(QString(), 28, kDark, QFont::Normal, row);
  currency_.flag->setObjectName(QStringLiteral("currencyFlag"));
  h->addWidget(currency_.flag);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  currency_.code = textLabel(QString(), 15, kDark, QFont::Bold, row);
  currency_.code->setObjectName(QStringLiteral("currencyCode"));
  currency_.name = textLabel(QString(), 12, kGrey, QFont::Normal, row);
  currency_.name->setObjectName(QStringLiteral("currencyName"));
  texts->addWidget(currency_.code);
  texts->addWidget(currency_.name);
  h->addLayout(texts);
  h->addStretch(1);
  return row;
}

QWidget* StructureForm::buildModels() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  const bool desktop = copy_ == Copy::settingsDesktop;
  v->addWidget(heading(QStringLiteral("Choisir un model de facture"), desktop ? 14 : 12, box));
  auto* scroll = new QScrollArea(box);
  scroll->setObjectName(QStringLiteral("models"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two rows of tiles take 158 + 8 + 158 = 324 pixels; the rest leaves room for the horizontal
  // scroll bar.
  scroll->setFixedHeight(desktop ? 370 : 350);
  auto* grid = new QWidget;
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(8);
  StructureSetupController* c = controller_;
  // Builds the tiles anew whenever the list of models changes. Tile i must stand for entry i,
  // since refresh() compares the two by position.
  const auto fill = [this, g, c](const ObservableList<std::string>& list) {
    // Deleted later, not at once, so that a change of the list started by a tile's own click
    // doesn't destroy the tile while its signal is running.
    for (QPushButton* t : tiles_) t->deleteLater();
    tiles_.clear();
    int i = 0;
    for (const std::string& asset : list) {
      auto* tile = new ModelTile(QString::fromStdString(asset), i, copy_ == Copy::settingsPhone,
                                 g->parentWidget());
      tile->setObjectName(QStringLiteral("model%1").arg(i));
      QPointer<StructureSetupController> owner(c);
      // The asset is copied into the callback, so the tile keeps its value even when the list
      // changes.
      connect(tile, &QPushButton::clicked, this, [owner, asset] {
        if (!owner) return;
        owner->editedStructure.modelFacture = asset;
        owner->refreshApp();
      });
      // Fills downwards, then to the right, in two rows: tiles 0 and 1 form the first column, 2
      // and 3 the second, and tile 5 stands in row 1, column 2. More models widen the grid, which
      // scrolls sideways.
      g->addWidget(tile, i % 2, i / 2);
      tiles_.push_back(tile);
      ++i;
    }
    // Sets the checks of the new tiles. During construction it returns early, as the signature pad
    // isn't built yet.
    refresh();
  };
  scroll->setWidget(grid);
  scroll->setWidgetResizable(true);
  c->modelPdfList.bind(this, fill);
  v->addWidget(scroll);
  return box;
}

QWidget* StructureForm::buildSignature() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  v->addWidget(heading(QStringLiteral("Signature de la direction"), 14, box));
  QLabel* note = textLabel(
      QStringLiteral("Ceci sera associe a tout vos documents de commerce(Factures, Commandes, etc...)"),
      12, kGrey, QFont::Normal, box);
  note->setWordWrap(true);
  v->addWidget(note);
  // Holds either the pad or the stored picture. The fixed height keeps the rest of the form in
  // place when one replaces the other.
  signature_.box = new QWidget(box);
  signature_.box->setObjectName(QStringLiteral("signatureBox"));
  signature_.box->setFixedHeight(160);
  auto* inner = new QVBoxLayout(signature_.box);
  inner->setContentsMargins(0, 0, 0, 0);
  signature_.pad = new SignaturePad(signature_.box);
  signature_.pad->setObjectName(QStringLiteral("signaturePad"));
  inner->addWidget(signature_.pad);
  v->addWidget(signature_.box);
  // The controller gets the pad itself, so its clear and save handlers can reach the drawing.
  controller_->signatureKey = signature_.pad;

  auto* buttons = new QHBoxLayout;
  StructureSetupController* c = controller_;
  // A plain pointer is enough: it is the same object as `owner`, so the test of `owner` in the
  // callback covers it too.
  RegisterController* settings = settings_;
  QPointer<StructureSetupController> owner(c);
  XButton* cancel = XButton::secondary(
      [owner, settings] {
        if (!owner) return;
        if (settings != nullptr) {
          settings->handleAnnulerButtonPressed();
        } else {
          startDetached(owner->handleSaveButtonPressed(), "signature");
        }
      },
      QStringLiteral("Annuler"));
  cancel->setObjectName(QStringLiteral("signatureCancel"));
  XButton* clear = XButton::secondary(
      [owner] {
        if (owner) owner->handleClearButtonPressed();
      },
      QStringLiteral("Effacer"));
  clear->setObjectName(QStringLiteral("signatureClear"));
  XButton* save = XButton::primary(
      [owner] {
        if (owner) startDetached(owner->handleSaveButtonPressed(), "signature");
      },
      QStringLiteral("Sauvegarder"));
  save->setObjectName(QStringLiteral("signatureSave"));
  buttons->addWidget(cancel);
  buttons->addWidget(clear);
  buttons->addWidget(save);
  buttons->addStretch(1);
  v->addLayout(buttons);
  return box;
}

void StructureForm::refresh() {
  // Before the form is whole (its parts are built in order) there is nothing to show.
  if (!controller_ || signature_.pad == nullptr || currency_.flag == nullptr) return;
  const Structure& s = controller_->editedStructure;
  // A logo picked but not yet saved wins over the stored one. Otherwise the local file is dropped
  // before the address is set, as the box would keep showing the file.
  if (pickedLogo_) {
    logo_->setFile(QString::fromStdString(pickedLogo_->string()));
  } else {
    logo_->setFile(QString());
    logo_->setAddress(qtext(s.urlMediaLogo));
  }
  if (societeTypeBox_ != nullptr) {
    const QString type = qtext(s.societeType);
    societeTypeBox_->setText(type.isEmpty() ? QStringLiteral("-/-") : type);
  }
  // A flag code that is not two letters (a pulled one may be anything) counts as none.
  static const QRegularExpression twoLetters(QStringLiteral("^[A-Za-z]{2}$"));
  const QString stored = qtext(s.currencyFlag);
  // "fr" becomes "FR", while an empty text or "FRA" falls back to "CM". Only the display uses the
  // fallback; the stored value isn't changed.
  const QString flagCode =
      twoLetters.match(stored).hasMatch() ? stored.toUpper() : QStringLiteral("CM");
  currency_.flag->setText(StructureSetupController::currencyToEmoji(flagCode));
  currency_.code->setText(qtext(s.currencyCode));
  currency_.name->setText(qtext(s.currencyName));
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const auto& list = controller_->modelPdfList;
    // The list may be shorter than the row of tiles until they are rebuilt, hence the test of the
    // index. Without a chosen model no tile is checked.
    tiles_[i]->setChecked(i < list.size() && s.modelFacture == list[i]);
    tiles_[i]->update();
  }
  // A stored signature shows as its picture, without a pad.
  const QString signature = qtext(s.signatureDeLaDirectionPath);
  // The picture is made anew at each refresh, so the old one goes first; otherwise several would
  // pile up in the box. Once the stored path is empty, the pad comes back.
  delete signature_.picture;
  signature_.picture = nullptr;
  signature_.pad->setVisible(signature.isEmpty());
  if (!signature.isEmpty()) {
    signature_.picture = new NetworkImage(signature, QColor(0xFD, 0xFD, 0xFE), QSize(240, 150),
                                          NetworkImage::Shape::rounded, 6, signature_.box);
    signature_.picture->setObjectName(QStringLiteral("signaturePicture"));
    signature_.box->layout()->addWidget(signature_.picture);
  }
}

// Takes the structure's measure models into the form as copies, so that adding and removing cards
// leaves the structure alone until save(). Null entries are dropped, and a structure without a
// list gets an empty one.
void StructureForm::reloadModels() {
  models_.clear();
  if (controller_) {
    Structure& s = controller_->editedStructure;
    if (!s.modelMesures) s.modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>();
    for (const auto& m : *s.modelMesures) {
      if (m) models_.push_back(std::make_shared<ModelMesureEmbedded>(*m));
    }
  }
  showMeasureModels();
}

// Replaces all cards by new ones made from models_. It has to run after each change of that list,
// as the cards don't follow their models by themselves.
void StructureForm::showMeasureModels() {
  if (measureRow_ == nullptr) return;
  // Later: a card may be going away under its own delete confirmation.
  for (QWidget* card : measureCards_) {
    // Hidden at once, so the old card takes no room in the row while it waits for its deletion.
    card->hide();
    card->deleteLater();
  }
  measureCards_.clear();
  auto* row = static_cast<QHBoxLayout*>(measureRow_->layout());
  for (const auto& model : models_) {
    QWidget* card = measureCard(model);
    // The index is the number of new cards so far, which puts them in the order of models_, ahead
    // of the old cards and the stretch.
    row->insertWidget(static_cast<int>(measureCards_.size()), card);
    measureCards_.push_back(card);
  }
  sizeMeasureCards();
}

void StructureForm::sizeMeasureCards() {
  if (measureRow_ == nullptr) return;
  // Up to one card takes most of the window; from two on they are narrower, so that the next one
  // peeks in. In a window 1000 wide that is 869 for one card and 769 each for more, the fraction
  // cut off.
  const double share = measureCards_.size() < 2 ? 1.15 : 1.3;
  const int width = static_cast<int>(window()->width() / share);
  for (QWidget* card : measureCards_) card->setFixedWidth(width);
  // One row of cards, its scroll bar under it.
  auto* scroll = findChild<QScrollArea*>(QStringLiteral("measureCards"));
  if (scroll != nullptr) {
    // The height follows the cards, whose texts wrap by width, so it is taken after the widths are
    // set.
    scroll->setFixedHeight(measureRow_->sizeHint().height() +
                           scroll->horizontalScrollBar()->sizeHint().height());
  }
}

// The card widths depend on the window, so they are worked out again when the form's size changes.
void StructureForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sizeMeasureCards();
}

// Builds a card showing the model as it is now. Title and clientele have fallbacks (an empty text
// and MIXTE), while a description that is missing or empty gets no label.
QWidget* StructureForm::measureCard(const std::shared_ptr<ModelMesureEmbedded>& model) {
  auto* card = new QFrame(measureRow_);
  card->setObjectName(QStringLiteral("measureCard"));
  card->setStyleSheet(QStringLiteral(
      "QFrame#measureCard { background: #FDFDFE; border: 1px solid #E1E1E4; border-radius: 8px; }"));
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(10, 8, 10, 8);
  v->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  const std::string titre = model->titre.value_or("");
  auto* picture = new NetworkImage(qtext(model->urlImage), colorFor(titre).toQColor(), QSize(30, 30),
                                   NetworkImage::Shape::rounded, 6, card);
  picture->setObjectName(QStringLiteral("measurePicture"));
  top->addWidget(picture, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  QLabel* title = textLabel(QString::fromStdString(titre), 14, kDark, QFont::Bold, card);
  title->setObjectName(QStringLiteral("measureTitre"));
  title->setWordWrap(true);
  names->addWidget(title);
  const std::string_view sexe = enumLabel(model->clientSexe.value_or(ClientSexe::MIXTE));
  QLabel* sexeLabel = textLabel(QString::fromUtf8(sexe.data(), static_cast<qsizetype>(sexe.size())),
                                12, kGrey, QFont::Normal, card);
  sexeLabel->setObjectName(QStringLiteral("measureSexe"));
  names->addWidget(sexeLabel);
  top->addLayout(names, 1);
  QPointer<StructureForm> self(this);
  // The button must not keep the model alive: a model already taken out of models_ can't be
  // locked, and the callback does nothing.
  const std::weak_ptr<ModelMesureEmbedded> weak = model;
  auto* remove = new DeleteButton(
      [self, weak] {
        const auto shown = weak.lock();
        if (!self || !shown) return;
        // Compares pointers, not contents, so of two models with equal texts only the one on this
        // card goes.
        std::erase(self->models_, shown);
        self->showMeasureModels();
        if (self->controller_) self->controller_->refreshApp();
      },
      std::nullopt, nullptr, card);
  top->addWidget(remove, 0, Qt::AlignTop);
  v->addLayout(top);
  if (model->description && !model->description->empty()) {
    QLabel* description = textLabel(qtext(model->description), 12, kGrey, QFont::Normal, card);
    description->setObjectName(QStringLiteral("measureDescription"));
    description->setWordWrap(true);
    v->addWidget(description);
  }
  return card;
}

// Opens the form for a new model in a dialog and returns at once; the model arrives later through
// the callback. The dialog deletes itself when closed.
void StructureForm::addMeasureModel() {
  auto* dialog = new QDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("measureModelDialog"));
  auto* v = new QVBoxLayout(dialog);
  QPointer<StructureForm> self(this);
  // The callback runs after an upload, when the user may have closed the dialog or the form may be
  // gone, so both are held weakly and tested apart.
  QPointer<QDialog> open(dialog);
  auto* form = new ModelMessureCardAdd(
      std::make_shared<ModelMesureEmbedded>(), [self, open](const ModelMesureEmbedded& model) {
        if (self) {
          // Stores a copy, so the list doesn't share the object that the dialog's fields write to.
          self->models_.push_back(std::make_shared<ModelMesureEmbedded>(model));
          self->showMeasureModels();
          if (self->controller_) self->controller_->refreshApp();
        }
        if (open) open->accept();
      },
      dialog);
  // The controller learns which model form is open.
  if (controller_) controller_->modelMesureFormKey = form;
  v->addWidget(form);
  dialog->resize(window()->size());
  dialog->open();
}

void StructureForm::pickLogo() {
  const std::optional<std::filesystem::path> file = FilePicker::current().pickImage();
  // Closing the picker keeps the logo picked before, unlike in the measure model's form. The file
  // itself is sent only by save().
  if (!file) return;
  pickedLogo_ = file;
  if (controller_) controller_->refreshApp();
}

// Offers the structure's currency as the favourite, or the first currency code when there is none
// or it is empty.
void StructureForm::pickCurrency() {
  if (!controller_) return;
  Structure& s = controller_->editedStructure;
  const std::string favourite =
      s.currencyCode && !s.currencyCode->empty() ? *s.currencyCode : kFirstCurrencyCode;
  const std::optional<Currency> chosen = CurrencyPicker::current().pick(this, favourite);
  // The picker waits for the user, and the controller may go away meanwhile; the structure is
  // therefore looked up again below rather than through `s`.
  if (!chosen || !controller_) return;
  Structure& edited = controller_->editedStructure;
  // Code, name and flag are written together, as refresh() shows them side by side.
  edited.currencyCode = chosen->code;
  edited.currencyName = chosen->name;
  edited.currencyFlag = chosen->flag;
  controller_->refreshApp();
}

// Asks for the current position, then lets the user pick a place near it. It acts only in a form
// with settings_, whose address field it fills.
QCoro::Task<> StructureForm::pickLocation() {
  QPointer<StructureForm> self(this);
  const auto overlay = AppLoadingOverlay::instance();
  overlay->show("");
  std::optional<std::pair<double, double>> position;
  // The source is copied into the coroutine, so a new assignment to the shared one doesn't disturb
  // a request under way.
  if (PositionSource source = positionSource()) {
    try {
      position = co_await source();
    } catch (const std::exception& e) {
      // A failed request isn't the end: the position stays empty and the map opens at 0, 0.
      logError("pickLocation: " + std::string(e.what()));
    }
  }
  // Comes before the tests below, so the overlay also goes when the form was closed during the
  // wait.
  overlay->dismiss();
  if (!self || !settings_) co_return;
  const auto [lat, lon] = position.value_or(std::pair<double, double>{0.0, 0.0});
  const std::optional<PickedPlace> place = PlacePicker::current().pick(this, lat, lon);
  // Tested again after the picker, since the form can close while it is open. Leaving it without a
  // place changes nothing.
  if (!self || !place || !controller_) co_return;
  // The field has to be set along with the structure: save() takes the address from the field and
  // would otherwise write the old text over this one.
  settings_->addressField.setText(QString::fromStdString(place->displayName));
  Structure& s = controller_->editedStructure;
  s.adresse = place->displayName;
  s.latitude = place->latitude;
  s.longitude = place->longitude;
  controller_->refreshApp();
}

// Validates, uploads a picked logo, gathers what the form holds apart and passes a copy of the
// structure to the controller, whose answer it returns. Each earlier stop gives false with the
// structure not sent.
QCoro::Task<bool> StructureForm::save() {
  const SaveHold hold = SaveHold::current();
  QPointer<StructureForm> self(this);
  // A controller still at work refuses a second save.
  if (!controller_ || controller_->busy()) co_return false;
  if (!XTextFieldText::validateAll(this)) {
    // The form is long, so the first refused field is brought into view.
    XTextFieldText::revealFirstError(this);
    co_return false;
  }
  // A pointer of the coroutine's own: after an await the form may be gone, and controller_ with
  // it.
  QPointer<StructureSetupController> c = controller_;
  if (pickedLogo_) {
    std::string extension = pickedLogo_->extension().string();
    // ".png" becomes "png"; a name without an extension stays empty.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::string address;
    try {
      address = co_await uploadImage(std::move(extension), *pickedLogo_, "profil");
    } catch (const UnsupportedImageType&) {
      CustomToast::errorToast(QString::fromStdString(zelvora::tr("Vérifier votre fichier svp...")));
      // pickedLogo_ is kept, so the user still sees the file and can try again or pick another
      // one.
      co_return false;
    } catch (const std::exception&) {
      co_return false;  // the main client has shown its toast; nothing is stored
    }
    if (!self || !c) co_return false;
    c->editedStructure.urlMediaLogo = address;
    // The logo now has its address, so another save, for instance after the controller reported a
    // failure, doesn't upload it again.
    pickedLogo_.reset();
  }
  Structure& s = c->editedStructure;
  // The list is new but shares its models with models_. Removing all cards stores an empty list,
  // not an absent one.
  s.modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>(models_);
  if (settings_ != nullptr) {
    // This field doesn't write to the structure while it is edited, so its text is taken over
    // here.
    s.adresse = settings_->addressField.text().toStdString();
    // A copy is given away, so editedStructure stays whole for the fields still bound to it.
    Structure edited = s;
    // A settings form either creates another structure or updates the current one, as its
    // controller's mode says; a form without settings_ always creates.
    if (settings_->createMode()) co_return co_await settings_->createAnotherStructure(std::move(edited));
    co_return co_await settings_->updateStructure(std::move(edited));
  }
  Structure edited = s;
  co_return co_await c->createAnotherStructure(std::move(edited));
}

// Gives null for an index outside the tiles, so callers can probe without knowing how many there
// are.
QPushButton* StructureForm::modelTile(int i) const {
  return i >= 0 && i < static_cast<int>(tiles_.size()) ? tiles_[static_cast<std::size_t>(i)]
                                                        : nullptr;
}

// `name` is the object name given in the constructor, such as "slogan" or "tva"; an unknown one
// gives null.
XTextFieldText* StructureForm::field(const QString& name) const {
  return findChild<XTextFieldText*>(name);
}

QCoro::Task<> StructureForm::saveDetached() { co_await save(); }

// Wraps this form in a scroll area and returns the area, owned by `parent`. The form itself
// becomes a child of the holder inside it, so it is destroyed along with the area.
QScrollArea* StructureForm::inScrollArea(QWidget* parent, Qt::ScrollBarPolicy horizontal) {
  auto* scroll = new QScrollArea(parent);
  // A click on the form's background leaves the focus in its field.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(horizontal);
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("formHolder"));
  // A plain widget paints no background of its own; with this it fills itself with the palette
  // colour set below.
  holder->setAutoFillBackground(true);
  QPalette white = holder->palette();
  white.setColor(QPalette::Window, QColor(0xFD, 0xFD, 0xFE));
  holder->setPalette(white);
  auto* v = new QVBoxLayout(holder);
  v->setContentsMargins(20, 20, 20, 20);
  v->addWidget(this);
  // Takes up the spare height, so a short form stays at the top instead of being stretched.
  v->addStretch(1);
  scroll->setWidget(holder);
  return scroll;
}

XButton* StructureForm::saveButton() const {
  return findChild<XButton*>(QStringLiteral("save"));
}

// Null in a form without settings_, which has a plain address field and no map button.
QPushButton* StructureForm::mapButton() const {
  return findChild<QPushButton*>(QStringLiteral("map"));
}

// Finds the section although it is hidden, as the search goes by object name and not by
// visibility.
QWidget* StructureForm::measureSection() const {
  return findChild<QWidget*>(QStringLiteral("measures"));
}

QWidget* StructureForm::societeTypeField() const {
  return findChild<QWidget*>(QStringLiteral("societeType"));
}

// Like the lookups around it, this depends on the object name set where the button is built;
// renaming it there makes the result null.
XButton* StructureForm::currencyButton() const {
  return findChild<XButton*>(QStringLiteral("currency"));
}

XButton* StructureForm::signatureCancel() const {
  return findChild<XButton*>(QStringLiteral("signatureCancel"));
}

XButton* StructureForm::signatureClear() const {
  return findChild<XButton*>(QStringLiteral("signatureClear"));
}

XButton* StructureForm::signatureSave() const {
  return findChild<XButton*>(QStringLiteral("signatureSave"));
}

}  // namespace zelvora
