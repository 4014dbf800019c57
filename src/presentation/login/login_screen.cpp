#include "presentation/login/login_screen.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <future>
#include <memory>

#include "core/crash_stack.h"
#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_text.h"
#include "presentation/core/personal_colors.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/login/controllers/login_controller.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

constexpr QColor kFormBox{0xEE, 0xEE, 0xF0};

QPushButton* textButton(const QString& content, const QColor& color, int size, QWidget* parent) {
  auto* b = new QPushButton(content, parent);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: %2px; }")
                       .arg(color.name())
                       .arg(size));
  return b;
}

// A brand line: a fixed Latin text that the face draws whole, so it never asks the
// toolkit for substitute faces (whose list costs a sort of every installed font).
QLabel* brandLine(const QString& text, int size, const QColor& color, int weight,
                  QWidget* parent) {
  QLabel* label = textLabel(text, size, color, weight, parent);
  QFont font = label->font();
  font.setStyleStrategy(QFont::NoFontMerging);
  label->setFont(font);
  return label;
}

QLabel* iconLabel(Glyph glyph) {
  auto* l = new QLabel;
  l->setPixmap(AppIcons::glyph(glyph, kDark, 20));
  return l;
}

// The brand colour with the pattern's shapes over it, faded. The shapes are drawn straight onto
// the colour: they do not overlap, so this matches a faded picture of them laid over it.
void paintBrandPanelPicture(QPainter& p, const QRect& area, const QColor& colour) {
  p.fillRect(area, colour);
  p.setOpacity(0.35);
  AppIcons::paintCover(p, QStringLiteral("assets/images/pattern_1.svg"), area);
}

// An image for the brand panel's picture (opaque colours only: every pixel is drawn).
QImage brandPanelCanvas(QSize size) { return QImage(size, QImage::Format_ARGB32_Premultiplied); }

QImage drawBrandPanelPicture(QImage image, const QColor& colour) {
  QPainter p(&image);
  paintBrandPanelPicture(p, image.rect(), colour);
  p.end();
  return image;
}

}  // namespace

// The brand colour under the pattern, with the three brand lines. The picture is drawn into an
// image once per size, on Qt's pool from the resize (the first frame's layout and text go on
// meanwhile; the fills run there whole), and painting copies it: the same pixels. Painters that
// do not draw 1:1 on 32-bit pixels, and colours not opaque, still get it drawn straight.
class LoginScreen::BrandPanel : public QWidget {
 public:
  BrandPanel(bool large, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(large ? 60 : 25, large ? 80 : 0, 25, 0);
    box->setSpacing(large ? 10 : 4);
    const QColor white(0xFD, 0xFD, 0xFE);
    box->addWidget(brandLine(QStringLiteral("ZELVORA"), large ? 48 : 28, white, QFont::Black, this));
    QLabel* subtitle = textLabel(trText("Application de Gestion Commerciale"), large ? 22 : 14, white,
                                 QFont::Normal, this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);  // a narrow window breaks it, never cuts it
    box->addWidget(subtitle);
    box->addWidget(brandLine(QStringLiteral("By Brontil"), large ? 16 : 12, QColor(0xC2, 0xC3, 0xC9),
                             QFont::Light, this));
    if (large) {
      box->addStretch(1);
    } else {
      box->insertStretch(0, 1);
      box->addStretch(1);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const QColor colour = brandColour();
    if (!keepsPicture(colour) || (image_.size() == size() && imageColour_ == colour.rgba())) return;
    pendingSize_ = size();
    pendingColour_ = colour.rgba();
    // Allocated here, from the interface thread's heap (in large pages), drawn there.
    auto task = std::make_shared<std::packaged_task<QImage()>>(
        [canvas = brandPanelCanvas(size()), colour]() mutable {
          return drawBrandPanelPicture(std::move(canvas), colour);
        });
    pending_ = task->get_future().share();
    QThreadPool::globalInstance()->start([task] {
      useCrashStack();
      (*task)();
    });
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor colour = brandColour();
    if (!keepsPicture(colour) || !copiesOneToOne(p)) {
      paintBrandPanelPicture(p, rect(), colour);
      return;
    }
    if (pending_.valid()) {
      if (pendingSize_ == size() && pendingColour_ == colour.rgba()) {
        image_ = pending_.get();
        imageColour_ = pendingColour_;
      }
      pending_ = {};
    }
    if (image_.size() != size() || imageColour_ != colour.rgba()) {
      image_ = drawBrandPanelPicture(brandPanelCanvas(size()), colour);
      imageColour_ = colour.rgba();
    }
    p.drawImage(0, 0, image_);
  }

 private:
  static QColor brandColour() { return PersonalColors::instance().primaryMainPers().toQColor(); }

  // An opaque colour makes every pixel of the picture opaque, so copying it is drawing it.
  bool keepsPicture(const QColor& colour) const {
    return colour.alpha() == 255 && devicePixelRatioF() == 1.0;
  }

  // A raster painter on 32-bit pixels (the picture's own), moved by whole pixels only.
  static bool copiesOneToOne(QPainter& p) {
    if (!Surface::drawsOnWholePixels(p)) return false;
    const QPaintDevice* device = p.paintEngine()->paintDevice();
    if (device == nullptr) return false;
    if (device->devType() == QInternal::Image) {
      const QImage::Format format = static_cast<const QImage*>(device)->format();
      return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    }
    return device->devType() == QInternal::Pixmap && device->depth() == 32;
  }

  QImage image_;
  QRgb imageColour_ = 0;
  std::shared_future<QImage> pending_;
  QSize pendingSize_;
  QRgb pendingColour_ = 0;
};

// The form's light grey box with curved corners (desktop); plain on a phone.
class LoginScreen::FormBox : public QWidget {
 public:
  FormBox(bool boxed, QWidget* parent) : QWidget(parent), boxed_(boxed) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!boxed_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Surface::paint(p, rect(), Surface::Style{.fill = kFormBox, .corners = Corners::all(20)});
  }

 private:
  bool boxed_;
};

LoginScreen::LoginScreen(std::shared_ptr<LoginController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("LoginScreen"));
  const bool phone = Platform::isPhone();
  brand_ = new BrandPanel(!phone, this);
  brand_->setObjectName(QStringLiteral("brand"));
  formBox_ = new FormBox(!phone, this);
  formBox_->setObjectName(QStringLiteral("formBox"));
  auto* boxLayout = new QVBoxLayout(formBox_);
  boxLayout->setContentsMargins(25, 25, 25, 25);
  boxLayout->addWidget(buildForm());
  layOut();
}

QWidget* LoginScreen::buildForm() {
  form_ = new QWidget(formBox_);
  form_->setObjectName(QStringLiteral("form"));
  auto* col = new QVBoxLayout(form_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(15);

  auto* title = textLabel(trText("Connexion"), 24, kDark, QFont::Bold, form_);
  title->setObjectName(QStringLiteral("title"));
  col->addWidget(title);

  XTextFieldText::FullOptions idOptions;
  idOptions.prefixIcon = iconLabel(Glyph::personOutline);
  idOptions.validator = controller_->phoneOrEmailValidator;
  XTextFieldText* phoneOrEmail = XTextFieldText::full(&controller_->phoneOrEmailController,
                                                      trText("Email ou numero de telephone"),
                                                      [](const QString&) {}, kDark, idOptions);
  phoneOrEmail->setObjectName(QStringLiteral("phoneOrEmail"));
  col->addWidget(phoneOrEmail);

  XTextFieldText::FullOptions passwordOptions;
  passwordOptions.prefixIcon = iconLabel(Glyph::lockOutline);
  passwordOptions.validator = controller_->passwordValidator;
  passwordOptions.obscureText = true;
  XTextFieldText* password = XTextFieldText::full(&controller_->passwordController,
                                                  trText("Mot de passe"), [](const QString&) {},
                                                  kDark, passwordOptions);
  password->setObjectName(QStringLiteral("password"));
  col->addWidget(password);

  QPushButton* forgotten = textButton(trText("Mot de passe oublie ?"), kDark, 12, form_);
  forgotten->setObjectName(QStringLiteral("forgottenPassword"));
  connect(forgotten, &QPushButton::clicked, this, [] { openRoute("/mot-de-passe-oublie"); });
  col->addWidget(forgotten, 0, Qt::AlignRight);

  auto* terms = textLabel(trText("En vous connectant, vous acceptez les conditions d'utilisation et "
                           "reconnaissez avoir lu les politique de confidentialité "),
                      12, kDark, QFont::Normal, form_);
  terms->setObjectName(QStringLiteral("terms"));
  terms->setWordWrap(true);
  col->addWidget(terms);

  auto* row = new QHBoxLayout;
  const QColor primary = PersonalColors::instance().primaryMainPers().toQColor();
  QPushButton* createStructure = textButton(trText("Creer une structure"), primary, 13, form_);
  createStructure->setObjectName(QStringLiteral("createStructure"));
  connect(createStructure, &QPushButton::clicked, this, [] { openRoute("/register"); });
  row->addWidget(createStructure);
  row->addStretch(1);

  XButton::PrimaryFullOptions buttonOptions;
  buttonOptions.background = primary;
  buttonOptions.borderColor = primary;
  buttonOptions.textColor = QColor(0xFD, 0xFD, 0xFE);
  buttonOptions.borderRadius = Corners::all(5);
  buttonOptions.height = 40;
  buttonOptions.width = 140;
  QPointer<QWidget> form = form_;
  XButton* connexion = XButton::primaryFull(
      [controller = controller_, form] {
        startDetached(controller->login(form.data()), "login");
      },
      trText("Connexion"), buttonOptions);
  connexion->setObjectName(QStringLiteral("connexion"));
  SubmitOnEnter::install(form_, connexion);
  row->addWidget(connexion);
  col->addLayout(row);
  col->addStretch(1);
  return form_;
}

XTextFieldText* LoginScreen::phoneOrEmailField() const {
  return findChild<XTextFieldText*>(QStringLiteral("phoneOrEmail"));
}

XTextFieldText* LoginScreen::passwordField() const {
  return findChild<XTextFieldText*>(QStringLiteral("password"));
}

XButton* LoginScreen::connexionButton() const {
  return findChild<XButton*>(QStringLiteral("connexion"));
}

QPushButton* LoginScreen::forgottenPasswordButton() const {
  return findChild<QPushButton*>(QStringLiteral("forgottenPassword"));
}

QPushButton* LoginScreen::createStructureButton() const {
  return findChild<QPushButton*>(QStringLiteral("createStructure"));
}

void LoginScreen::layOut() {
  const int w = width();
  const int h = height();
  if (Platform::isPhone()) {
    const int banner = h / 3;
    brand_->setGeometry(0, 0, w, banner);
    formBox_->setGeometry(0, banner, w, h - banner);
    return;
  }
  const int half = w / 2;
  brand_->setGeometry(half, 0, w - half, h);
  // Never narrower than the form's widest row, and room for the fields' hints.
  const int boxWidth = std::max({w / 3, 360, formBox_->minimumSizeHint().width()});
  // Room for both fields' messages on two lines each.
  const int boxHeight = std::min(h - 20, std::max(formBox_->sizeHint().height(), 540));
  formBox_->setGeometry(std::max(0, (half - boxWidth) / 2), std::max(0, (h - boxHeight) / 2),
                        std::min(boxWidth, half), boxHeight);
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

}  // namespace zelvora
