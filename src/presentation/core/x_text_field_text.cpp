/*
 * Builds a labelled text field from a painted box, one of two editors and an error label below.
 * The constructor creates a line edit for one line or a plain text edit for more, so exactly one
 * of line_ and multi_ is set and the other methods pick whichever exists. A user's edit goes to
 * edited(), which updates the controller, then the error, then the change action. A change in the
 * controller comes back through setText(), and syncing_ stops the two from answering each other.
 * The resting label is painted by the line edit itself or by Frame, the floating one by Frame
 * alone.
 */
#include "presentation/core/x_text_field_text.h"

#include <QScrollArea>

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cmath>

#include "presentation/core/app_colors.h"
#include "presentation/core/line_input.h"
#include "presentation/core/surface.h"

namespace zelvora {
namespace {

constexpr int kLabelPixelSize = 12;
// Frame leaves this height free above the box, and the row's top margin adds it too. Both must use
// the same value or the editor no longer sits inside the painted box.
constexpr int kLabelLift = 8;  // the floating label sits across the outline

// Only ASCII digits count. QChar::isDigit would also let in the digits of other scripts.
bool numberCharacter(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

// A wide text cursor.
class WideCursorStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// One instance serves every field: QWidget::setStyle does not take ownership, so the style must
// outlive all the editors that use it.
QStyle* wideCursorStyle() {
  static QStyle* style = new WideCursorStyle();
  return style;
}

// Scales the alpha the colour already has: a colour at 0.5 with opacity 0.4 ends at 0.2.
QColor withOpacity(QColor c, qreal opacity) {
  c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

// The one-line editor. It paints the label at rest itself, over its own
// panel: a style sheet above the field makes that panel opaque, which would
// hide a label painted underneath.
// `font` made smaller, down to 10 px, until `text` fits `width`: a label at
// rest is written whole rather than shortened.
QFont restLabelFont(QFont font, const QString& text, qreal width) {
  // A font set in points reports -1 as its pixel size; QFontInfo then gives the size really used.
  int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  font.setPixelSize(pixels);
  // At 10 px the loop ends even if the text is still too wide, so callers also elide it. A font
  // that starts below 10 px keeps its size.
  while (pixels > 10 && QFontMetricsF(font).horizontalAdvance(text) > width) {
    font.setPixelSize(--pixels);
  }
  return font;
}

class RestLabelLineEdit final : public QLineEdit {
 public:
  RestLabelLineEdit(QString label, QColor color, QWidget* parent)
      : QLineEdit(parent), label_(std::move(label)), color_(color) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    // With text or focus the label floats, and Frame paints it. This condition must stay the
    // opposite of labelFloating(), or the label shows twice or not at all.
    if (label_.isEmpty() || !text().isEmpty() || hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = restLabelFont(font(), label_, width() - 4);
    p.setFont(f);
    p.setPen(withOpacity(color_, 0.4));
    const QFontMetrics metrics(f);
    const int lineHeight = metrics.height();
    const QRectF firstLine(2, (height() - lineHeight) / 2, width(), lineHeight);
    p.drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(label_, Qt::ElideRight, width()));
  }

 private:
  QString label_;
  QColor color_;
};

}  // namespace

// The rounded box with the label: at rest inside, in the text colour at 40 %;
// across the outline once the field has text or focus.
class XTextFieldText::Frame final : public QWidget {
 public:
  explicit Frame(XTextFieldText* field) : QWidget(field), field_(field) {}

  // The box starts kLabelLift below the widget's top, which leaves room for the upper half of the
  // floating label. It must take the same rectangle and elevation as the Surface::paint call
  // below, so the label lines up with the outline.
  QRectF box() const { return Surface::boxRect(QRectF(rect()).adjusted(0, kLabelLift, 0, 0), 3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Surface::Style style;
    style.fill = field_->fill_;
    style.border = field_->border_;
    style.borderWidth = 1;
    style.corners = Corners::all(8);
    style.elevation = 3;
    Surface::paint(p, QRectF(rect()).adjusted(0, kLabelLift, 0, 0), style);
    if (field_->label_.isEmpty()) return;

    QWidget* editor = field_->line_ ? static_cast<QWidget*>(field_->line_) : field_->multi_;
    if (field_->labelFloating()) {
      QFont f = font();
      f.setPixelSize(kLabelPixelSize);
      p.setFont(f);
      const QFontMetrics m(f);
      const qreal x = box().left() + 12;
      // The gap is centred on the box's top edge and is 3 px wider than the label on each side.
      const QRectF gap(x - 3, box().top() - m.height() / 2.0,
                       m.horizontalAdvance(field_->label_) + 6, m.height());
      // Wipes the outline behind the label with a strip 3 px high, from 1 px above the box's top
      // edge to 2 px below it. With a label 16 px high, 7 px come off the top of the gap and 6 px
      // off the bottom.
      p.fillRect(gap.adjusted(0, m.height() / 2.0 - 1, 0, -(m.height() / 2.0 - 2)), field_->fill_);
      p.setPen(field_->textColor_);
      p.drawText(gap, Qt::AlignCenter, field_->label_);
    } else if (field_->multi_) {
      // At rest; the one-line editor paints its own.
      const QFont f = restLabelFont(editor->font(), field_->label_, editor->width() - 4);
      p.setFont(f);
      p.setPen(withOpacity(field_->textColor_, 0.4));
      // The editor is a child of this frame, so its geometry is already in the coordinates painted
      // here.
      const QRect at = editor->geometry();
      const int lineHeight = QFontMetrics(f).height();
      const QRectF firstLine(at.left() + 2,
                             at.top() + (field_->multi_ ? 4 : (at.height() - lineHeight) / 2),
                             at.width(), lineHeight);
      p.drawText(firstLine, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(f).elidedText(field_->label_, Qt::ElideRight, at.width()));
    }
  }

 private:
  XTextFieldText* field_;
};

// The options both factories read, into the field's setup.
XTextFieldText::Setup XTextFieldText::sharedSetup(const QString& label, Changed onChanged,
                                                  const QColor& textColor, Options& o) {
  // Fill, border and controller stay unset here, because the two factories take them from
  // different places.
  Setup s;
  s.label = label;
  s.hint = o.hintText;
  s.text = textColor;
  s.prefix = o.prefixIcon;
  s.suffix = o.suffixIcon;
  s.maxLines = o.maxLines.value_or(1);
  s.obscure = o.obscureText.value_or(false);
  s.keyboard = o.keyboardType;
  s.initialValue = o.initialValue;
  s.onChanged = std::move(onChanged);
  // The validator is moved out of the options, so callers must not read o.validator afterwards.
  // The fields they still need are left untouched.
  s.validator = std::move(o.validator);
  s.checkWhileEditing = o.checkWhileEditing;
  s.padding = o.padding;
  s.contentPadding = o.contentPadding;
  s.fontSize = o.fontSize;
  return s;
}

XTextFieldText* XTextFieldText::borderGris(const QColor& borderColor,
                                           std::optional<QColor> fillColor, const QString& label,
                                           Changed onChanged, const QColor& textColor,
                                           Options o) {
  Setup s = sharedSetup(label, std::move(onChanged), textColor, o);
  s.fill = fillColor.value_or(AppColors::bgColor.toQColor());
  s.border = borderColor;
  s.controller = o.controllerField;
  return new XTextFieldText(s);
}

XTextFieldText* XTextFieldText::full(TextEditingController* controller, const QString& label,
                                     Changed onChanged, const QColor& textColor, Options o) {
  Setup s = sharedSetup(label, std::move(onChanged), textColor, o);
  s.fill = o.color.value_or(AppColors::bgColor.toQColor());
  s.border = o.borderColor;
  s.controller = controller;
  return new XTextFieldText(s);
}

// A line count of zero or less becomes one line. The controller is connected last, once the editor
// and the error label that its handler reaches through setText() exist.
XTextFieldText::XTextFieldText(const Setup& s)
    : label_(s.label),
      hint_(s.hint),
      fill_(s.fill),
      border_(s.border),
      textColor_(s.text),
      maxLines_(std::max(1, s.maxLines)),
      filterNumbers_(s.keyboard == KeyboardType::number ||
                     s.keyboard == KeyboardType::numberDecimal),
      onChanged_(s.onChanged),
      validator_(s.validator),
      checkWhileEditing_(s.checkWhileEditing),
      controller_(s.controller) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(s.padding);
  outer->setSpacing(2);

  frame_ = new Frame(this);
  auto* row = new QHBoxLayout(frame_);
  // The additions keep the content off the outline and below the label's lift. With the default
  // content padding of 12 the margins are 13 left and right, 20 on top and 15 at the bottom.
  row->setContentsMargins(s.contentPadding.left() + 1, s.contentPadding.top() + kLabelLift,
                          s.contentPadding.right() + 1, s.contentPadding.bottom() + 3);
  row->setSpacing(8);
  if (s.prefix) {
    s.prefix->setParent(frame_);
    row->addWidget(s.prefix);
  }

  QFont textFont = font();
  // A pixel size must be above zero, so a tiny or negative font size becomes 1.
  textFont.setPixelSize(std::max(1, static_cast<int>(std::lround(s.fontSize))));
  textFont.setWeight(QFont::Medium);
  QPalette palette = this->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Text, s.text);
    // The editor's background is clear so that the fill painted by Frame shows through.
    palette.setColor(group, QPalette::Base, Qt::transparent);
  }

  // The starting text: the controller's when one is given.
  const QString start = controller_ ? controller_->text() : s.initialValue;
  QWidget* editor = nullptr;
  if (maxLines_ == 1) {
    line_ = new RestLabelLineEdit(s.label, s.text, frame_);
    line_->setFrame(false);
    line_->setFont(textFont);
    line_->setPalette(palette);
    line_->setStyle(wideCursorStyle());
    line_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (s.obscure) line_->setEchoMode(QLineEdit::Password);
    filterLineInput(line_, filterNumbers_ ? LineInput::number : LineInput::text);
    line_->setText(start);
    // textEdited is sent for the user's edits only, so setText() does not run the change action.
    // textChanged would.
    connect(line_, &QLineEdit::textEdited, this, &XTextFieldText::edited);
    editor = line_;
  } else {
    multi_ = new QPlainTextEdit(frame_);
    multi_->setFrameShape(QFrame::NoFrame);
    multi_->setFont(textFont);
    multi_->setPalette(palette);
    multi_->viewport()->setAutoFillBackground(false);
    // Set before the handler below is connected, so the starting text neither runs the change
    // action nor passes through the number filter.
    multi_->setPlainText(start);
    const int lineHeight = QFontMetrics(textFont).lineSpacing();
    // Room for the lines, the document's margin above and below, and 2 px spare. With a line
    // spacing of 17, three lines and a margin of 4 this gives 51 + 8 + 2 = 61.
    multi_->setFixedHeight(lineHeight * maxLines_ +
                           2 * static_cast<int>(multi_->document()->documentMargin()) + 2);
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
      // textChanged also fires for text set by the program, unlike the line edit's textEdited; the
      // flag filters those changes out.
      if (syncing_) return;
      QString value = multi_->toPlainText();
      if (filterNumbers_) {
        QString kept;
        for (QChar c : value) {
          if (numberCharacter(c)) kept.append(c);
        }
        if (kept != value) {
          // Putting the filtered text back fires textChanged again, and the guard makes that inner
          // call return at once.
          const QScopedValueRollback<bool> guard(syncing_, true);
          QTextCursor cursor = multi_->textCursor();
          // setPlainText sends the cursor to the start, so its position is put back, cut to the
          // new length. Pasting "1 500" leaves the cursor at 5; the kept "1500" has 4 characters,
          // so it goes to 4.
          const int position = std::min<int>(cursor.position(), static_cast<int>(kept.size()));
          multi_->setPlainText(kept);
          multi_->document()->setModified(true);  // still typed
          cursor = multi_->textCursor();
          cursor.setPosition(position);
          multi_->setTextCursor(cursor);
          value = kept;
        }
      }
      edited(value);
    });
    editor = multi_;
  }
  // Focus changes reach the frame only through this filter, and the label's place depends on them.
  editor->installEventFilter(this);
  row->addWidget(editor, 1);
  if (s.suffix) {
    s.suffix->setParent(frame_);
    row->addWidget(s.suffix);
  }
  outer->addWidget(frame_);

  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("errorText"));
  QPalette errorPalette = error_->palette();
  errorPalette.setColor(QPalette::WindowText, QColor(0xD3, 0x2F, 0x2F));
  error_->setPalette(errorPalette);
  QFont errorFont = font();
  errorFont.setPixelSize(12);
  error_->setFont(errorFont);
  error_->setContentsMargins(12, 0, 0, 0);
  error_->setWordWrap(true);
  error_->hide();
  outer->addWidget(error_);

  if (controller_) {
    connect(controller_, &TextEditingController::textChanged, this, [this](const QString& t) {
      // Skips the echo of this field's own edit. Skipping equal text also leaves the cursor where
      // it is.
      if (syncing_ || t == text()) return;
      const QScopedValueRollback<bool> guard(syncing_, true);
      setText(t);
    });
  }
}

// Runs for the user's edits. The controller and the error text are brought up to date before the
// change action, so the action finds both current.
void XTextFieldText::edited(const QString& value) {
  if (controller_ && !syncing_) {
    const QScopedValueRollback<bool> guard(syncing_, true);
    controller_->setText(value);
  }
  frame_->update();
  if (checkWhileEditing_) validate();
  if (onChanged_) onChanged_(value);
}

QString XTextFieldText::text() const { return line_ ? line_->text() : multi_->toPlainText(); }

void XTextFieldText::setText(const QString& value) {
  if (line_) {
    line_->setText(value);
  } else {
    // Keeps the textChanged handler from treating this as typing. The rollback restores the former
    // value, so a call made while syncing_ is already true leaves it true.
    const QScopedValueRollback<bool> guard(syncing_, true);
    multi_->setPlainText(value);
  }
  frame_->update();
  // A message shown stays true to the text put in (a place picked on the map).
  if (checkWhileEditing_ && !errorText().isEmpty()) validate();
}

bool XTextFieldText::isObscured() const {
  return line_ && line_->echoMode() == QLineEdit::Password;
}

bool XTextFieldText::labelFloating() const {
  QWidget* editor = line_ ? static_cast<QWidget*>(line_) : multi_;
  return !text().isEmpty() || editor->hasFocus();
}

void XTextFieldText::setWholeNumber() { wholeNumber_ = true; }

bool XTextFieldText::readsAsNumber() const {
  const QString t = text();
  return wholeNumber_ ? wholeOf(t).has_value() : decimalOf(t).has_value();
}

// An empty number field fails only if the validator rejects it, since the number check skips empty
// text. Without a validator any text passes in a field that does not filter numbers.
bool XTextFieldText::validate() {
  std::optional<QString> message = validator_ ? validator_(text()) : std::nullopt;
  // A number field's text that reads as no number (a lone point, two points,
  // a point in a whole number) is never saved: the rule's message for a
  // missing number, else the field's own.
  if (!message && filterNumbers_ && !text().isEmpty() && !readsAsNumber()) {
    message = validator_ ? validator_(QString()) : std::nullopt;
    if (!message) message = QString::fromUtf8(kNoNumber);
  }
  error_->setText(message.value_or(QString()));
  // With the room kept, the label stays visible but empty when there is no error.
  error_->setVisible(keepRoom_ || message.has_value());
  return !message.has_value();
}

QString XTextFieldText::errorText() const {
  // isHidden() tells whether the label itself was hidden, so an error is reported even before the
  // window is shown; isVisible() would be false then.
  return error_->isHidden() ? QString() : error_->text();
}

bool XTextFieldText::validateAll(QWidget* form) {
  bool valid = true;
  // Does not stop at the first failure, so each field under the form shows its own message. Nested
  // fields are found too, visible or not.
  for (XTextFieldText* field : form->findChildren<XTextFieldText*>()) {
    if (!field->validate()) valid = false;
  }
  return valid;
}

void XTextFieldText::revealFirstError(QWidget* form) {
  XTextFieldText* first = nullptr;
  QPoint firstAt;
  for (XTextFieldText* field : form->findChildren<XTextFieldText*>()) {
    // Reads the errors already set, so validateAll() has to run first. Fields hidden within the
    // form are passed over, as they cannot be scrolled to.
    if (field->errorText().isEmpty() || !field->isVisibleTo(form)) continue;
    const QPoint at = field->mapTo(form, QPoint());
    // Compares y first and x only on a tie: of fields at (300, 100) and (20, 100) the second wins.
    // The order of findChildren follows the object tree, not the screen.
    if (!first || std::pair(at.y(), at.x()) < std::pair(firstAt.y(), firstAt.x())) {
      first = field;
      firstAt = at;
    }
  }
  if (first == nullptr) return;
  // Goes from the innermost scroll area outwards and on past the form, so nested areas each bring
  // the field into view, with 24 px to spare above and below.
  for (QWidget* w = first->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(first, 0, 24);
  }
  QWidget* editor = first->line_ ? static_cast<QWidget*>(first->line_) : first->multi_;
  editor->setFocus(Qt::OtherFocusReason);
}

void XTextFieldText::keepErrorRoom() {
  // One line of text in the error font is reserved; an empty label would otherwise have little or
  // no height.
  error_->setMinimumHeight(error_->fontMetrics().height());
  keepRoom_ = true;
  error_->setVisible(true);
}

// Only watches: the event still goes on to the editor. update() merely schedules the painting, so
// the frame is drawn once the focus has settled.
bool XTextFieldText::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) frame_->update();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
