/*
 * Draws one statistics card and formats its amount. The constructor stacks the icon row, title and
 * amount, taking the amount's text from amountText() with the session's currency code. The info
 * button leads to openDescription(), which shows the stored description in a popover anchored to
 * that button. The card and its icon square paint their own backgrounds through Surface, so the
 * child widgets lie on top of them.
 */
#include "presentation/core/stat_card.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/number_text.h"
#include "core/platform.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"
#include "presentation/core/x_button.h"

namespace zelvora {
namespace {

// Takes the colour by value, so the caller's own keeps its opacity.
QColor withAlpha(QColor c, qreal opacity) {
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

class IconSquare final : public QWidget {
 public:
  IconSquare(const QString& icon, const QColor& color, QWidget* parent)
      : QWidget(parent), color_(color) {
    setFixedSize(40, 40);
    const int side = Platform::isPhone() ? 20 : 25;
    icon_ = AppIcons::tinted(icon, color, QSize(side, side));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Surface::Style style;
    style.fill = withAlpha(color_, 0.1);
    style.corners = Corners::all(10);
    Surface::paint(p, rect(), style);
    if (!icon_.isNull()) {
      // Centres the pixmap in the 40 x 40 square: one 20 wide starts at x 10.
      p.drawPixmap((width() - icon_.width()) / 2, (height() - icon_.height()) / 2, icon_);
    }
  }

 private:
  QColor color_;
  QPixmap icon_;
};

}  // namespace

// An empty code counts as a missing one. The amount goes through ICU with the currency first, then
// without it if that gave no text.
QString StatCard::amountText(double amount, const std::optional<std::string>& currencyCode) {
  const std::string code = currencyCode && !currencyCode->empty() ? *currencyCode : "XFA";
  // NaN and the infinities leave here as plain text without a code, before the rounding and ICU.
  if (!std::isfinite(amount)) return QString::number(amount);
  // Half away from zero on the amount to the cent, as every amount is written.
  amount = roundedToCents(amount);
  using namespace icu::number;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString iso = icu::UnicodeString::fromUTF8(code);
  const icu::CurrencyUnit unit(iso.getTerminatedBuffer(), status);
  icu::UnicodeString out;
  // The length is tested on its own so that a longer code such as "EURO" goes to the fallback and
  // is written out as given.
  if (U_SUCCESS(status) && iso.length() == 3) {
    out = NumberFormatter::withLocale(icu::Locale("fr"))
              .notation(Notation::compactShort())
              .unit(unit)
              .unitWidth(UNumberUnitWidth::UNUM_UNIT_WIDTH_ISO_CODE)
              .precision(Precision::fixedFraction(2))
              .roundingMode(UNUM_ROUND_HALFUP)
              .formatDouble(amount, status)
              .toString(status);
  }
  // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
  // before the second try. With "EURO", 1500 becomes "1,50 k" and then the code.
  if (U_FAILURE(status) || out.isEmpty()) {
    // Not a three-letter code: the number alone, then the text as given.
    status = U_ZERO_ERROR;
    out = NumberFormatter::withLocale(icu::Locale("fr"))
              .notation(Notation::compactShort())
              .precision(Precision::fixedFraction(2))
              .roundingMode(UNUM_ROUND_HALFUP)
              .formatDouble(amount, status)
              .toString(status);
    // A no-break space, so the wrapping amount label does not part the number from its code.
    out += icu::UnicodeString(static_cast<UChar>(0x00A0));
    out += iso;
  }
  std::string utf8;
  out.toUTF8String(utf8);
  return QString::fromStdString(utf8);
}

// A key absent from the map gives an empty text, an amount of 0 or an invalid colour rather than
// an error.
StatCard* StatCard::fromMap(const QVariantMap& map, qreal amountSizeDesktop, QWidget* parent) {
  return new StatCard(
      map.value(QStringLiteral("icons")).toString(), map.value(QStringLiteral("title")).toString(),
      map.value(QStringLiteral("description")).toString(),
      map.value(QStringLiteral("somme")).toDouble(),
      map.value(QStringLiteral("color")).value<QColor>(), amountSizeDesktop, parent);
}

StatCard::StatCard(const QString& icon, const QString& title, const QString& description,
                   double amount, const QColor& color, qreal amountSizeDesktop, QWidget* parent)
    : QWidget(parent), description_(description), color_(color) {
  setObjectName(QStringLiteral("StatCard"));
  const bool phone = Platform::isPhone();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 15, 16, 18);
  column->setSpacing(6);

  auto* top = new QHBoxLayout();
  top->addWidget(new IconSquare(icon, color, this));
  top->addStretch();
  info_ = new QToolButton(this);
  info_->setObjectName(QStringLiteral("info"));
  info_->setAutoRaise(true);
  info_->setIcon(AppIcons::glyphIcon(Glyph::infoOutlined, withAlpha(color, 0.6), 22));
  info_->setIconSize(QSize(22, 22));
  info_->setCursor(Qt::PointingHandCursor);
  connect(info_, &QToolButton::clicked, this, &StatCard::openDescription);
  top->addWidget(info_, 0, Qt::AlignTop);
  column->addLayout(top);
  // Takes up the spare height, which keeps the title and amount at the bottom of a tall card.
  column->addStretch();

  title_ = new ElidedLabel(title, 1, this);
  title_->setObjectName(QStringLiteral("title"));
  QFont titleFont = title_->font();
  titleFont.setPixelSize(phone ? 14 : 18);
  titleFont.setWeight(QFont::Normal);
  title_->setFont(titleFont);
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13));
  title_->setPalette(titlePalette);
  column->addWidget(title_);

  // The currency code is read once, here; a card already built keeps its text if the session's
  // currency changes.
  amount_ = new QLabel(amountText(amount, SessionView::current().currencyCode()), this);
  amount_->setObjectName(QStringLiteral("amount"));
  amount_->setWordWrap(true);
  QFont amountFont = amount_->font();
  // A pixel size must be above zero, hence the floor of 1. On a desktop 17.5 rounds to 18.
  amountFont.setPixelSize(phone ? 16
                                : std::max(1, static_cast<int>(std::lround(amountSizeDesktop))));
  amountFont.setWeight(QFont::ExtraBold);
  amount_->setFont(amountFont);
  // Caps the wrapping label at two lines of its font; this has to follow the choice of font, whose
  // line spacing it uses.
  amount_->setMaximumHeight(QFontMetrics(amountFont).lineSpacing() * 2);
  QPalette amountPalette = amount_->palette();
  amountPalette.setColor(QPalette::WindowText, color);
  amount_->setPalette(amountPalette);
  column->addWidget(amount_);
}

void StatCard::openDescription() {
  // One popover at a time: further clicks do nothing until the open one is destroyed, which clears
  // this guarded pointer.
  if (popover_) return;
  const bool desktop = Platform::isDesktop();
  // The close button is built before the popover exists, so its action shares this holder, filled
  // in once the popover is open. The inner guarded pointer makes a click after the popover's
  // destruction harmless.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* text = new QLabel(description_);
  text->setObjectName(QStringLiteral("description"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  text->setMargin(10);
  scroll->setWidget(text);
  // The panel's own colour shows through.
  scroll->viewport()->setAutoFillBackground(false);
  // Must come after setWidget(), which turns the label's background filling on.
  text->setAutoFillBackground(false);
  // The stretch gives the text all the height the button row leaves, so a long description scrolls
  // while the button stays in view.
  column->addWidget(scroll, 1);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(10, 10, 10, 10);
  XButton* close = XButton::primary(
      [popover] {
        if (*popover) (*popover)->dismiss();
      },
      QStringLiteral("Fermer"));
  close->setObjectName(QStringLiteral("close"));
  row->addWidget(close);
  column->addLayout(row);
  popover_ =
      Popover::open(info_, content,
                    {.size = desktop ? QSize(300, 300) : QSize(250, 200),
                     .direction = desktop ? Popover::Direction::above : Popover::Direction::below});
  *popover = popover_;
}

void StatCard::paintEvent(QPaintEvent*) {
  // Any elevation above 0 makes Surface inset the box for its shadow: a 200 x 100 card gets a 198
  // x 97 box.
  Surface::paintWidget(
      *this, {.fill = AppColors::bgColorCard.toQColor(), .corners = Corners::all(10), .elevation = 3});
}

}  // namespace zelvora
