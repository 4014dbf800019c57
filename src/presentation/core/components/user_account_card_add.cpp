/*
 * Builds the form that creates or edits a collaborator's account, and saves it. The form works on
 * its own copy of the account: the role choice and the hour pickers write into it, the text fields
 * reach it through an accessor, and save hands it over with the photo once the fields are valid.
 * On the user's own account a palette is added, whose colour takes a separate path and is stored
 * at once without the save button. Both paths are coroutines during which the form can be closed,
 * so they check that it still exists before using it again.
 */
#include "presentation/core/components/user_account_card_add.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <exception>

#include "core/clock.h"
#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_records.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/components/form_parts.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/popover.h"
#include "presentation/core/profile_card.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_date_and_time_picker.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

QString shown(const std::optional<std::string>& value) {
  return QString::fromStdString(value.value_or(""));
}

// The names and contact of an account, as the form shows them.
std::vector<FieldDef<UserAccount>> accountNameDefs() {
  return {{.key = "firstName",
           .label = trText("Nom du collaborateur"),
           .member = &UserAccount::firstName,
           .keyboard = KeyboardType::name,
           .validator = form_parts::required(QStringLiteral("Le nom est requis"))},
          {.key = "lastName",
           .label = trText("Prenom du collaborateur"),
           .member = &UserAccount::lastName,
           .keyboard = KeyboardType::name,
           .validator = form_parts::required(QStringLiteral("Le prenom est requis"))},
          {.key = "phone",
           .label = trText("Numero ou email du collaborateur"),
           .member = &UserAccount::phone,
           .keyboard = KeyboardType::phone,
           .validator = &contact_rules::phoneOrEmail}};
}

// Today at `hour`: what a new account's planned hours are stored as.
DateTime todayAtHour(int hour) {
  // Only the date of the current time is kept: called at 14:35 with 8, it gives 08:00 on that same
  // day.
  const DateTimeFields f = Clock::now().fields();
  return DateTime::local(f.year, f.month, f.day, hour, 0, 0, 0, 0);
}

// Four colour quarters: the palette button's icon.
QPixmap paletteIcon() {
  QPixmap icon(18, 18);
  // A new pixmap holds undefined pixels, so it is cleared before the circle is drawn; the corners
  // stay transparent.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor quarters[] = {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0xC1, 0x07),
                             QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x96, 0xF3)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(quarters[i]);
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. Quarter 1
    // starts at 1 * 90 * 16 = 1440, which is 90 degrees, and spans another 1440.
    p.drawPie(QRectF(1, 1, 16, 16), i * 90 * 16, 90 * 16);
  }
  return icon;
}

// Every window draws itself again with the new colours and names.
void redrawEverything() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // The search goes through the whole tree below each window, so cards nested deep in a page are
    // refreshed too.
    for (ProfileCard* card : top->findChildren<ProfileCard*>()) card->refresh();
    top->update();
  }
}

}  // namespace

// The position of a colour sets both its cell in the palette grid and the object name of its
// swatch, so reordering the list moves and renames swatches.
const std::vector<QColor>& UserAccountCardAdd::paletteColors() {
  static const std::vector<QColor> colors{
      QColor(0xF4, 0x43, 0x36), QColor(0xE9, 0x1E, 0x63), QColor(0x9C, 0x27, 0xB0),
      QColor(0x67, 0x3A, 0xB7), QColor(0x3F, 0x51, 0xB5), QColor(0x21, 0x96, 0xF3),
      QColor(0x03, 0xA9, 0xF4), QColor(0x00, 0xBC, 0xD4), QColor(0x00, 0x96, 0x88),
      QColor(0x4C, 0xAF, 0x50), QColor(0x8B, 0xC3, 0x4A), QColor(0xCD, 0xDC, 0x39),
      QColor(0xFF, 0xC1, 0x07), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0x57, 0x22),
      QColor(0x79, 0x55, 0x48), QColor(0x60, 0x7D, 0x8B), QColor(0x66, 0x66, 0x66)};
  return colors;
}

// The account is copied, so the caller's record does not change while the user types; a null
// account gives an empty form. When access is refused, the constructor stops after the notice, and
// then no fields, pickers or save button exist.
UserAccountCardAdd::UserAccountCardAdd(std::shared_ptr<UserAccount> account, Save onSave,
                                       Options options, QWidget* parent)
    : QWidget(parent),
      account_(std::make_shared<UserAccount>(account ? *account : UserAccount{})),
      onSave_(std::move(onSave)),
      options_(options) {
  setObjectName(QStringLiteral("UserAccountCardAdd"));
  auto* column = new QVBoxLayout(this);
  // A profile form skips the route check, so users can open their own profile without the right to
  // create collaborators.
  if (!options_.isProfile && !Routes::roleController("/employers/create")) {
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new BrokenLink(this));
    return;
  }
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  // The form never shows a password, nor keeps one it was given.
  account_->password.reset();
  const UserAccount& a = *account_;
  // Decides two parts of the form: the user's own account gets the colour palette, any other
  // account gets the role choice.
  const bool own = isOwnAccount();

  auto* photoBox = new QWidget(this);
  photoBox->setFixedSize(130, 130);
  photo_ = new PhotoField(shown(a.profileImage),
                          a.color ? HexColor::fromHex(a.color).toQColor() : QColor(0xE1, 0xE1, 0xE4),
                          photoBox);
  if (own) {
    palette_ = XButton::primary([this] { openPalette(); }, QString(),
                                {.borderRadius = Corners::all(15),
                                 .height = 30,
                                 .startIcon = QIcon(paletteIcon()),
                                 .width = 30});
    palette_->setObjectName(QStringLiteral("palette"));
    palette_->setParent(photoBox);
    // Placed by hand in the bottom right corner of the photo box: 100 + 30 reaches its 130 on both
    // axes.
    palette_->setGeometry(100, 100, 30, 30);
  }
  column->addWidget(photoBox, 0, Qt::AlignHCenter);

  // Looks the record up through `account_` at each call instead of holding a reference to it.
  const auto record = [this]() -> UserAccount& { return *account_; };
  fields_.add(column, accountNameDefs(), record);

  if (!own) {
    role_ = form_parts::labelledChoice<UserRole>(
        column, this, "role", trText("Role du collaborateur:"),
        form_parts::enumItems(
            {UserRole::MANAGER, UserRole::EMPLOYER, UserRole::COMPTABLE, UserRole::GERANT}),
        a.role.value_or(UserRole::EMPLOYER), [this](const UserRole& r) { account_->role = r; });
  }

  // A stored account keeps its password when the field stays empty.
  const bool stored = a.id.has_value();
  fields_.add(column,
              std::vector<FieldDef<UserAccount>>{
                  {.key = "password",
                   .label = trText("Mot de passe du collaborateur"),
                   .member = &UserAccount::password,
                   .kind = FieldKind::secret,
                   .keyboard = KeyboardType::visiblePassword,
                   .validator = [stored](const QString& v) {
                     // `stored` is captured by value because the validator runs long after the
                     // constructor has returned.
                     return contact_rules::password(v, stored);
                   }}},
              record);

  if (options_.showHours) {
    auto* hours = new QBoxLayout(QBoxLayout::LeftToRight);
    hours->setSpacing(10);
    // Kept so that resizeEvent can turn the same layout from a row into a column; it stays unset
    // when the hours are not shown.
    hours_ = hours;
    auto* checkIn = new XDateAndTimePicker(
        [this](const XDateAndTimePicker::ValueMap& m) {
          // A report without a date leaves the planned hour as it was. The picker starts at 08:00
          // today when the account has none, and the one for the end of service at 18:00.
          if (m.date) account_->checkInAt = m.date->value();
        },
        a.checkInAt.value_or(todayAtHour(8)), true, trText("Début de service"), this);
    checkIn->setObjectName(QStringLiteral("checkInAt"));
    auto* checkOut = new XDateAndTimePicker(
        [this](const XDateAndTimePicker::ValueMap& m) {
          if (m.date) account_->checkOutAt = m.date->value();
        },
        a.checkOutAt.value_or(todayAtHour(18)), true, trText("Fin de service"), this);
    checkOut->setObjectName(QStringLiteral("checkOutAt"));
    hours->addWidget(checkIn, 1);
    hours->addWidget(checkOut, 1);
    column->addLayout(hours);
  }

  XButton* button =
      XButton::secondary([this] { startDetached(save(), "UserAccountCardAdd save"); },
                         trText("Enregistre"), {.width = 130});
  button->setObjectName(QStringLiteral("save"));
  button->runsSaves();
  column->addWidget(button, 0, Qt::AlignRight);
  column->addStretch(1);
  SubmitOnEnter::install(this, button);
}

bool UserAccountCardAdd::isOwnAccount() const {
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  // The test on the form's own id is needed: a new account has none, and two empty ids would
  // compare equal and make it pass for the user's own.
  return account_->id && me && me->id == account_->id;
}

// Does nothing unless access is allowed and the fields are valid. After a save that reports
// failure the typed password stays in the form, so the user can try again without typing it once
// more.
QCoro::Task<> UserAccountCardAdd::save() {
  if (!allowed() || !fields_.validate()) co_return;
  // The form may be destroyed while the save is pending. `self` then becomes null, while `record`
  // shares ownership of the account and keeps it alive until the coroutine ends.
  QPointer<UserAccountCardAdd> self(this);
  const std::shared_ptr<UserAccount> record = account_;
  QCoro::Task<bool> saved =
      form_parts::saveWithPhoto(this, photo_, record, onSave_, "UserAccountCardAdd");
  // The order matters: the await comes first, and only after it does `self` tell whether the form
  // is still there. Past this line members can be used again.
  if (!co_await saved || !self) co_return;
  // The typed password went with the save; nothing keeps it here.
  record->password.reset();
  // Clears the visible text as well as the record. The key must match the one given to the
  // password field in the constructor.
  fields_.field("password")->lineEdit()->clear();
}

void UserAccountCardAdd::openPalette() {
  // Stops a second palette from opening over the first, and does nothing when the form has no
  // palette button.
  if (paletteMenu_ || !palette_) return;
  auto* content = new QWidget();
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setSpacing(6);
  const std::vector<QColor>& colors = paletteColors();
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const QColor color = colors[i];
    XButton* swatch = XButton::primaryFull(
        [this, color] {
          // The menu goes away before the loading overlay that chooseColor puts up. The colour is
          // captured by value, since the loop variable is gone by the time of the click.
          if (paletteMenu_) paletteMenu_->dismiss();
          startDetached(chooseColor(color), "chooseColor");
        },
        QString(), {.background = color, .borderColor = color, .height = 30, .width = 30});
    swatch->setObjectName(QStringLiteral("color%1").arg(i));
    // Six swatches to a row: index 7 lands in row 1, column 1.
    grid->addWidget(swatch, static_cast<int>(i / 6), static_cast<int>(i % 6));
  }
  // The 18 swatches of 30 need 6 * 30 + 5 * 6 + 16 = 226 in width and 3 * 30 + 2 * 6 + 16 = 118 in
  // height, spacing and margins included, so this size holds them.
  paletteMenu_ = Popover::open(palette_, content, {.size = QSize(240, 130)});
}

// Members are used only before the await or after the check of `self` at the end; the steps
// between work on process-wide objects, so they also run when the form has been closed. The colour
// is taken by value because the coroutine outlives the click that started it.
QCoro::Task<> UserAccountCardAdd::chooseColor(QColor color) {
  QPointer<UserAccountCardAdd> self(this);
  AppLoadingOverlay::instance()->show(zelvora::tr("Traitement en cours..."));
  // rgba() packs the colour as alpha, red, green, blue: the first red of the palette becomes
  // 0xFFF44336.
  const std::string hex = HexColor::toHex(Color{static_cast<std::uint32_t>(color.rgba())});
  account_->color = hex;
  // The avatar takes it at once.
  if (photo_) photo_->setBackground(color);
  // The colour alone is saved, onto the stored account: what is typed in the
  // form and not saved stays in the form.
  try {
    co_await updateUsersColor(hex);
  } catch (const std::exception& e) {
    // The error is logged and not passed on, so the overlay below is still dismissed; otherwise it
    // would stay over the application.
    logError("chooseColor " + errorText(e));
  }
  // The personal colours are reloaded before the redraw, so that the windows repaint with the
  // reloaded values.
  PersonalColors::instance().reloadColor();
  AppLoadingOverlay::instance()->dismiss();
  redrawEverything();
  if (self) update();
}

void UserAccountCardAdd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Side by side where they fit, one above the other in a narrow panel.
  if (hours_) {
    // At 379 wide the pickers are stacked, at 380 they stand side by side.
    hours_->setDirection(width() < 380 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  }
}

void UserAccountCardAdd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  form_parts::paintFormBackground(this, p);
}

// Found by the object name set in the constructor; null when the form was built without hours or
// access was refused.
XDateAndTimePicker* UserAccountCardAdd::checkInField() const {
  return findChild<XDateAndTimePicker*>(QStringLiteral("checkInAt"));
}

XDateAndTimePicker* UserAccountCardAdd::checkOutField() const {
  return findChild<XDateAndTimePicker*>(QStringLiteral("checkOutAt"));
}

XButton* UserAccountCardAdd::saveButton() const {
  return findChild<XButton*>(QStringLiteral("save"));
}

}  // namespace zelvora
