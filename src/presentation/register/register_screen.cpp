/*
 * Builds the three-step registration wizard and lets the controller drive it. The constructor
 * creates the step boxes and their forms first, then the error, login and version lines, and binds
 * to the controller's values last, because the callbacks use those widgets. The buttons only call
 * continueStep() or cancelStep() on the controller; the outcome returns through the currentStep
 * binding to showStep(), which decides which step's content is visible. Errors, the busy state and
 * picked pictures come back through bindings of their own.
 */
#include "presentation/register/register_screen.h"

#include <QHBoxLayout>
#include <QPainterPath>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/widgets/picture_box.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

constexpr const char* kDefaultTutorialUrl = "https://zelvora.example/tutoriel";

// Looked up at every call, so StepMark paints with the colour current at each repaint, while the
// continue buttons receive it once, when they are built.
QColor primary() { return PersonalColors::instance().primaryMainPers().toQColor(); }

// The tutorial video's address: ZELVORA_TUTORIAL_URL, else the setting
// "register/tutorialUrl", else the default.
QUrl tutorialUrl() {
  // An unset variable and an empty one both give an empty array here, so either way the lookup
  // moves on to the settings.
  const QByteArray env = qgetenv("ZELVORA_TUTORIAL_URL");
  if (!env.isEmpty()) return QUrl(QString::fromUtf8(env));
  const QSettings settings;
  return QUrl(settings.value("register/tutorialUrl", QString::fromLatin1(kDefaultTutorialUrl))
                  .toString());
}

XTextFieldText* textField(TextEditingController* field, const QString& label,
                          const TextFieldValidator& validator, KeyboardType keyboard,
                          const char* name, bool obscure = false) {
  XTextFieldText::BorderGrisOptions options;
  options.controllerField = field;
  options.validator = validator;
  options.keyboardType = keyboard;
  // Each field is checked as soon as it is typed in, not only at CONTINUER.
  options.checkWhileEditing = true;
  // Set only on request, so the other inputs keep the option's own default.
  if (obscure) options.obscureText = true;
  XTextFieldText* f = XTextFieldText::borderGris(kBorder, QColor(0xFD, 0xFD, 0xFE), label,
                                                 [](const QString&) {}, kDark, options);
  // RegisterScreen::field() searches by this name, so changing one changes what its callers must
  // ask for.
  f->setObjectName(QString::fromLatin1(name));
  return f;
}

// The top of a registration form: its bold `title`, then a picture box
// named `boxName` that picks into `field`, beside its `hint`. Returns the
// form's column.
QVBoxLayout* registerFormTop(QWidget* form, RegisterController* c, TextEditingController* field,
                             PictureBox*& box, const char* boxName, const QString& title,
                             const QString& hint) {
  // Constructing the layout with `form` installs it there, so inputs the caller adds to the
  // returned column become children of the form.
  auto* v = new QVBoxLayout(form);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);
  v->addWidget(textLabel(title, 16, kDark, QFont::Bold, form));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  // `box` refers to the screen's own member, logoBox_ or profileBox_, which is how the refreshFlag
  // binding reaches it later. The pick runs as a detached task and nothing here shows its result:
  // the boxes take their address from the fields when refreshFlag fires.
  box = new PictureBox(80, [c, field] {
    startDetached(c->pickPicture(field), "pickPicture");
  }, form);
  box->setObjectName(QString::fromLatin1(boxName));
  row->addWidget(box);
  QLabel* hintLabel = textLabel(hint, 13, kGrey, QFont::Normal, form);
  hintLabel->setWordWrap(true);
  row->addWidget(hintLabel, 1);
  v->addLayout(row);
  return v;
}

}  // namespace

// The numbered circle of a step: coloured once the step is reached.
class RegisterScreen::StepMark : public QWidget {
 public:
  StepMark(int number, QWidget* parent) : QWidget(parent), number_(number) {
    setFixedSize(26, 26);
  }
  void setActive(bool active) {
    active_ = active;
    // update() only queues a repaint, so the new colours appear at the next paintEvent() and
    // several calls before it cost a single paint.
    update();
  }
  bool active() const { return active_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(active_ ? primary() : QColor(0xBD, 0xBD, 0xBD));
    // One pixel is left free on each side so that the smoothed edge is not cut off: the 26 pixel
    // widget holds a circle of 24.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    p.setPen(active_ ? QColor(0xFD, 0xFD, 0xFE) : kDark);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
  }

 private:
  int number_;
  bool active_ = false;
};

// The decorative half of the desktop page: the picture under a dark layer and
// the notice line at its bottom.
class RegisterScreen::PicturePanel : public QWidget {
 public:
  explicit PicturePanel(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 20, 20, 20);
    // The stretch takes all the spare height and so pushes the notice down to the bottom margin.
    box->addStretch(1);
    QLabel* notice = textLabel(trText("Zelvora, tous droits reserves"), 12,
                               QColor(0xFD, 0xFD, 0xFE), QFont::Normal, this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setAlignment(Qt::AlignCenter);
    box->addWidget(notice);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The cover is kept between paints and rendered again only when its size differs from the
    // widget's. It starts as a null pixmap, so the first paint of a visible panel loads it.
    if (cover_.size() != size()) {
      cover_ = AppIcons::cover(QStringLiteral("assets/images/register.svg"), size());
    }
    p.drawPixmap(0, 0, cover_);
    // Drawn after the picture to darken it; the notice is a child widget, painted after its
    // parent, and therefore keeps its full brightness.
    p.fillRect(rect(), QColor(0, 0, 0, 102));  // 40 %
  }

 private:
  QPixmap cover_;
};

// `controller` must not be null, since the build methods take the addresses of its fields at once.
// Those methods also fill steps_, logoBox_, profileBox_ and closingText_, so they have to run
// before the bindings further down.
RegisterScreen::RegisterScreen(std::shared_ptr<RegisterController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("RegisterScreen"));
  // A child widget does not fill its own background by default; with this on, it is painted in the
  // palette's Window colour set just below.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, AppColors::bgColorCard.toQColor());
  setPalette(pal);

  left_ = new QScrollArea(this);
  left_->setObjectName(QStringLiteral("steps"));
  left_->setWidgetResizable(true);
  left_->setFrameShape(QFrame::NoFrame);
  left_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("column"));
  auto* col = new QVBoxLayout(column);
  const bool phone = Platform::isPhone();
  col->setContentsMargins(phone ? 16 : 40, phone ? 20 : 30, phone ? 16 : 40, 20);
  col->setSpacing(4);

  // The first argument is the slot in steps_, the suffix of the object names and the currentStep
  // value that opens the step, so the three must stay in this order.
  col->addWidget(buildStep(0, trText("Votre entreprise"), buildStructureForm()));
  col->addWidget(buildStep(1, trText("Vous"), buildUserForm()));
  col->addWidget(buildStep(2, trText("Commencer"), buildClosing()));

  error_ = textLabel(QString(), 13, QColor(0xFF, 0x4C, 0x00), QFont::Medium, column);
  error_->setObjectName(QStringLiteral("error"));
  error_->setWordWrap(true);
  // A hidden widget takes no room in the column; the errorMessage binding shows the line once
  // there is text.
  error_->hide();
  col->addWidget(error_);
  col->addSpacing(12);

  // "Vous avez deja un compte?" then " Connectez vous" in bold.
  auto* loginLink = new QPushButton(column);
  loginLink->setObjectName(QStringLiteral("loginLink"));
  loginLink->setFlat(true);
  loginLink->setCursor(Qt::PointingHandCursor);
  loginLink->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
  // A push button draws its text in a single font, so two labels laid out inside it give the
  // normal and the bold part.
  auto* linkRow = new QHBoxLayout(loginLink);
  linkRow->setContentsMargins(0, 0, 0, 0);
  linkRow->setSpacing(0);
  QLabel* ask = textLabel(trText("Vous avez deja un compte?"), 13, kDark, QFont::Normal, loginLink);
  QLabel* go = textLabel(trText(" Connectez vous"), 13, kDark, QFont::Bold, loginLink);
  // Mouse events pass through the labels to the button below, so pressing the words counts as
  // pressing the button.
  for (QLabel* l : {ask, go}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  linkRow->addWidget(ask);
  linkRow->addWidget(go);
  linkRow->addStretch(1);
  // The button computes its size from its own text, which is empty, and not from the labels, so
  // their height is reserved here.
  loginLink->setMinimumHeight(24);
  connect(loginLink, &QPushButton::clicked, this, [] {
    // Without a router the click does nothing.
    if (Router* router = Navigator::instance().router()) router->replace("/login");
  });
  col->addWidget(loginLink);

  version_ = textLabel(QString(), 11, kGrey, QFont::Normal, column);
  version_->setObjectName(QStringLiteral("version"));
  col->addWidget(version_);
  col->addStretch(1);
  // The scroll area takes ownership of the column, which was created without a parent. QScrollArea
  // needs the column's layout to be installed before this call.
  left_->setWidget(column);

  // On phones picture_ stays null, and layOut() reads that as the sign to give the steps the whole
  // width.
  if (!phone) picture_ = new PicturePanel(this);
  if (picture_ != nullptr) picture_->setObjectName(QStringLiteral("picture"));

  RegisterController* c = controller_.get();
  // One callback serves both values: it ignores its argument and reads name and version afresh, so
  // a change of either rewrites the whole line. A name of "App" and a version of "2.1" give "App
  // Version:2.1".
  const auto showVersion = [this, c](const std::string&) {
    version_->setText(QString::fromStdString(c->appName()) + QStringLiteral(" Version:") +
                      QString::fromStdString(c->version()));
  };
  c->appName.bind(this, showVersion);
  c->version.bind(this, showVersion);
  c->currentStep.bind(this, [this](int step) { showStep(step); });
  // The flag's value carries no meaning, only its change does: both boxes then read their address
  // again from the controller's fields.
  c->refreshFlag.bind(this, [this, c](bool) {
    logoBox_->setAddress(c->structureLogoField.text());
    profileBox_->setAddress(c->profileImageField.text());
  });
  c->errorMessage.bind(this, [this](const QString& message) {
    error_->setText(message);
    // An empty message hides the line again, so clearing the error also frees its space.
    error_->setVisible(!message.isEmpty());
  });
  c->busy.bind(this, [this](bool busy) {
    // All three continue buttons are locked while the controller is busy, whichever step is open;
    // the cancel buttons are left alone.
    for (const Step& s : steps_) s.next->setEnabled(!busy);
  });
  layOut();
}

// Wraps `body` in a step box and records in steps_[index] the widgets that showStep() and the
// button accessors use later. `index` must be 0 to 2, as at() throws beyond that. The returned box
// has no parent until the caller adds it to the column.
QWidget* RegisterScreen::buildStep(int index, const QString& title, QWidget* body) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("step%1").arg(index));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 6, 0, 6);
  v->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  Step& step = steps_.at(static_cast<std::size_t>(index));
  // Slots count from 0 and the circles from 1, so slot 0 shows "1".
  step.mark = new StepMark(index + 1, box);
  step.title = textLabel(title, 15, kDark, QFont::Medium, box);
  step.title->setObjectName(QStringLiteral("stepTitle%1").arg(index));
  header->addWidget(step.mark);
  header->addWidget(step.title, 1);
  v->addLayout(header);

  step.content = new QWidget(box);
  step.content->setObjectName(QStringLiteral("stepContent%1").arg(index));
  auto* inner = new QVBoxLayout(step.content);
  // The left indent is the width of the mark plus the header's spacing, 26 + 12 = 38, which lines
  // the content up under the title. Change either and this has to follow.
  inner->setContentsMargins(38, 0, 0, 0);
  inner->setSpacing(12);
  // Adding the body makes it a child of the content widget, so hiding the content hides the form
  // and the buttons together.
  inner->addWidget(body);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(10);
  RegisterController* c = controller_.get();
  XButton::PrimaryFullOptions next;
  next.background = primary();
  next.borderColor = primary();
  next.textColor = QColor(0xFD, 0xFD, 0xFE);
  next.height = 38;
  next.width = 130;
  // The same call serves every step: no index is passed, so the controller works from its own
  // state.
  step.next = XButton::primaryFull([c] { c->continueStep(); }, trText("Continuer"), next);
  step.next->setObjectName(QStringLiteral("continue%1").arg(index));
  XButton::SecondaryOptions cancel;
  cancel.width = 110;
  step.cancel = XButton::secondary([c] { c->cancelStep(); }, QStringLiteral("Annuler"), cancel);
  step.cancel->setObjectName(QStringLiteral("cancel%1").arg(index));
  controls->addWidget(step.next);
  controls->addWidget(step.cancel);
  controls->addStretch(1);
  inner->addLayout(controls);
  v->addWidget(step.content);
  return box;
}

QWidget* RegisterScreen::buildStructureForm() {
  RegisterController* c = controller_.get();
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("structureForm"));
  // The logo field is named here for the picker to write to, and the refreshFlag binding reads the
  // same field to update logoBox_.
  QVBoxLayout* v = registerFormTop(form, c, &c->structureLogoField, logoBox_, "logoBox",
                                   trText("Informations sur votre entreprise"),
                                   trText("Selectionner le logo de votre entreprise (Optionnel)"));
  v->addWidget(textField(&c->structureNameField, trText("Quelle est son nom ?"),
                         c->structureNameValidator, KeyboardType::name, "structureName"));
  v->addWidget(textField(&c->structureContactField, trText("Email ou telephone de l'entreprise"),
                         c->contactValidator, KeyboardType::emailAddress, "structureContact"));
  v->addWidget(textField(&c->structureAddressField, trText("Ou est elle situe ?"),
                         c->structureAddressValidator, KeyboardType::streetAddress,
                         "structureAddress"));
  // The controller gets the form widget after its inputs are in place. Building another screen on
  // the same controller replaces this value.
  c->companyFormKey = form;
  return form;
}

QWidget* RegisterScreen::buildUserForm() {
  RegisterController* c = controller_.get();
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("userForm"));
  QVBoxLayout* v = registerFormTop(form, c, &c->profileImageField, profileBox_, "profileBox",
                                   trText("Vos information personnel"),
                                   trText("Selectionner votre image de profil (Optionnel)"));
  v->addWidget(textField(&c->firstNameField, QStringLiteral("Nom"), c->firstNameValidator,
                         KeyboardType::name, "firstName"));
  v->addWidget(textField(&c->lastNameField, QStringLiteral("Prénom"), c->lastNameValidator,
                         KeyboardType::name, "lastName"));
  v->addWidget(textField(&c->phoneField, QStringLiteral("Téléphone"), c->phoneValidator,
                         KeyboardType::phone, "phone"));
  // The last argument turns on obscureText, which no other input of the two forms does.
  v->addWidget(textField(&c->passwordField, trText("Mot de passe"), c->passwordValidator,
                         KeyboardType::visiblePassword, "password", true));
  c->userFormKey = form;
  return form;
}

QWidget* RegisterScreen::buildClosing() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("closing"));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);
  // Kept as a member because showStep() recolours it along with the step titles.
  closingText_ = textLabel(
      trText("Tout est pret, vous pouvez commencer.\nRegarder cette video pour une prise en main "
           "rapide"),
      14, kDark, QFont::Normal, box);
  closingText_->setWordWrap(true);
  v->addWidget(closingText_);
  // The closing step's box: a picture behind the play button.
  auto* video = new CoverBox({.asset = QStringLiteral("assets/images/register_video.svg"),
                              .shade = QColor(0, 0, 0, 60)},
                             box);
  video->setFixedHeight(200);
  auto* center = new QVBoxLayout(video);
  auto* play = new QPushButton(video);
  play->setObjectName(QStringLiteral("play"));
  play->setFlat(true);
  play->setCursor(Qt::PointingHandCursor);
  play->setFixedSize(72, 72);
  play->setIconSize(QSize(60, 60));
  QPixmap icon(60, 60);
  icon.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is turned into an icon; a pixmap should
    // not be copied while a painter is still active on it.
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFD, 0xFD, 0xFE, 230));
    p.drawEllipse(QRectF(2, 2, 56, 56));
    p.setBrush(kDark);
    // A triangle pointing right, placed by its centre of gravity and not by its bounding box: x is
    // (24 + 24 + 43) / 3, about 30, and y is 30, the middle of the 60 pixel icon.
    const QPointF tri[3] = {{24, 18}, {24, 42}, {43, 30}};
    p.drawPolygon(tri, 3);
  }
  play->setIcon(QIcon(icon));
  play->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  // The address is worked out at each click, so a changed setting counts without rebuilding the
  // screen.
  connect(play, &QPushButton::clicked, this, [] { UrlOpener::current().open(tutorialUrl()); });
  center->addWidget(play, 0, Qt::AlignCenter);
  v->addWidget(video);
  return box;
}

// Marks and titles look reached up to and including `step`, but only the matching content is
// shown. With step 1, circles 1 and 2 are coloured, the third title is grey and only the second
// form is visible. A value outside 0 to 2 leaves every content hidden.
void RegisterScreen::showStep(int step) {
  for (int i = 0; i < 3; ++i) {
    Step& s = steps_.at(static_cast<std::size_t>(i));
    const bool reached = i <= step;
    s.mark->setActive(reached);
    QColor color = kDark;
    if (!reached) color = QColor(0x9E, 0x9E, 0x9E, 128);  // grey at half opacity
    // HexArgb keeps the opacity, which the default form of name() drops: the grey becomes
    // "#809e9e9e", with 80 for an alpha of 128.
    s.title->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    s.content->setVisible(i == step);
  }
  QColor closing = step >= 2 ? kDark : QColor(0x9E, 0x9E, 0x9E, 128);
  closingText_->setStyleSheet(QStringLiteral("color: %1;").arg(closing.name(QColor::HexArgb)));
}

XTextFieldText* RegisterScreen::field(const QString& name) const {
  // Null when no input bears that name.
  return findChild<XTextFieldText*>(name);
}

XButton* RegisterScreen::continueButton() const {
  // The clamp keeps the index within steps_ whatever the controller holds: 3 would give the last
  // step's button, -1 the first's.
  const int step = std::clamp(controller_->currentStep(), 0, 2);
  return steps_.at(static_cast<std::size_t>(step)).next;
}

XButton* RegisterScreen::cancelButton() const {
  // Clamped as in continueButton(), so both accessors speak of the same step.
  const int step = std::clamp(controller_->currentStep(), 0, 2);
  return steps_.at(static_cast<std::size_t>(step)).cancel;
}

void RegisterScreen::layOut() {
  const int w = width();
  const int h = height();
  if (picture_ == nullptr) {
    left_->setGeometry(0, 0, w, h);
    return;
  }
  // The picture takes what the integer division leaves, so no gap remains: a width of 1001 gives
  // 500 to the steps and 501 to the picture.
  const int half = w / 2;
  left_->setGeometry(0, 0, half, h);
  picture_->setGeometry(half, 0, w - half, h);
}

void RegisterScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The screen itself has no layout, so its children only follow a new size through this call.
  layOut();
}

QPushButton* RegisterScreen::playButton() const {
  // Looked up by the object name set in buildClosing(), so the two must stay equal.
  return findChild<QPushButton*>(QStringLiteral("play"));
}

QPushButton* RegisterScreen::loginLink() const {
  return findChild<QPushButton*>(QStringLiteral("loginLink"));
}

}  // namespace zelvora
