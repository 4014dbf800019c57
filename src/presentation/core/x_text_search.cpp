/*
 * Shows a search line with a button on a painted, rounded box and keeps its text in step with an
 * optional controller. Typing goes to the controller and then to the change action, while a change
 * in the controller only updates the line. showSearch() does by program what typing does. Each
 * text change and each resize runs fitHint(), which picks the font size from basePixelSize_.
 */
#include "presentation/core/x_text_search.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/platform.h"
#include "core/translation_store.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/surface.h"

namespace zelvora {
namespace {

constexpr int kSmallestHint = 11;

// Distance from the widget's edge to the painted box. The row's margins build on it, so the
// content moves along with the box.
constexpr int kMargin = 10;

}  // namespace

QString XTextSearch::capitalised(const QString& text) {
  // Only the first character is raised and all others are lowered, so names and abbreviations
  // inside the text lose their capitals.
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() + text.mid(1).toLower();
}

XTextSearch::XTextSearch(std::function<void(const QString&)> onChanged,
                         std::function<void()> onSearch, const QString& hintText, qreal fontSize,
                         TextEditingController* controller, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      onSearch_(std::move(onSearch)),
      controller_(controller) {
  setObjectName(QStringLiteral("XTextSearch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kMargin + 15, kMargin + 4, kMargin + 15, kMargin + 6);
  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  QFont f = edit_->font();
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
  edit_->setFont(f);
  QPalette palette = edit_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, QColor(0x13, 0x13, 0x13));
    palette.setColor(group, QPalette::Base, Qt::transparent);
    palette.setColor(group, QPalette::PlaceholderText, QColor(0x13, 0x13, 0x13, 128));
  }
  edit_->setPalette(palette);
  const std::string hint = zelvora::tr(hintText.toStdString());
  edit_->setPlaceholderText(capitalised(QString::fromStdString(hint)));
  // The hint shows whole while the field is empty: at its size where there is
  // room, smaller (down to 11 px, the smallest readable) where there is not.
  basePixelSize_ = f.pixelSize();
  QFont smallest = f;
  // A field made smaller than 11 px keeps its own size: with 9 this takes 9, with 14 it takes 11.
  smallest.setPixelSize(std::min(basePixelSize_, kSmallestHint));
  // The 8 px match those that fitHint() takes off the width, so at the minimum width the hint is
  // meant to fit at its smallest size.
  edit_->setMinimumWidth(QFontMetrics(smallest).horizontalAdvance(edit_->placeholderText()) + 8);
  if (controller_) edit_->setText(controller_->text());
  row->addWidget(edit_, 1);

  search_ = new QToolButton(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setAutoRaise(true);
  search_->setIcon(AppIcons::glyphIcon(Glyph::search, QColor(0x13, 0x13, 0x13), 22));
  search_->setIconSize(QSize(22, 22));
  search_->setCursor(Qt::PointingHandCursor);
  search_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(search_);

  connect(edit_, &QLineEdit::textChanged, this, [this] { fitHint(); });
  // Sent for the user's edits only, so text coming from the controller does not run the change
  // action.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (controller_) controller_->setText(text);
    if (onChanged_) onChanged_(text);
  });
  if (controller_) {
    connect(controller_, &TextEditingController::textChanged, this, [this](const QString& t) {
      // The comparison ends the round trip of typed text and keeps the cursor in place.
      if (edit_->text() != t) edit_->setText(t);
    });
  }
  connect(search_, &QToolButton::clicked, this, [this] {
    if (onSearch_) onSearch_();
  });
}

void XTextSearch::showSearch(const QString& text) {
  // setText does not send textEdited, so the controller and the change action are served by hand
  // here.
  edit_->setText(text);
  if (controller_) controller_->setText(text);
  if (onChanged_) onChanged_(text);
}

void XTextSearch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focusedOnce_) return;
  // Set on every platform, so showing the page again does not take the focus back.
  focusedOnce_ = true;
  if (Platform::isDesktop()) edit_->setFocus(Qt::OtherFocusReason);
}

void XTextSearch::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitHint();
}

void XTextSearch::fitHint() {
  QFont f = edit_->font();
  int size = basePixelSize_;
  // Typed text always has the base size; only the hint shrinks.
  if (edit_->text().isEmpty()) {
    // The line edit keeps a few pixels of its own around the text.
    const int room = edit_->contentsRect().width() - 8;
    // Tries each size down to 12 and falls through with 11 untested. From a base of 14 with a hint
    // that fits at 12, it stops at 12.
    for (; size > kSmallestHint; --size) {
      f.setPixelSize(size);
      if (QFontMetrics(f).horizontalAdvance(edit_->placeholderText()) <= room) break;
    }
  }
  // Leaves the font alone when the size is already right, as it is for most typed characters.
  if (edit_->font().pixelSize() == size) return;
  f.setPixelSize(size);
  edit_->setFont(f);
}

void XTextSearch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Surface::Style style;
  style.fill = AppColors::primaryMain.toQColor();
  style.border = AppColors::primaryMain.toQColor();
  style.borderWidth = 1.2;
  style.corners = Corners::all(10);
  style.elevation = 3;
  Surface::paint(p, QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin + 2), style);
}

}  // namespace zelvora
