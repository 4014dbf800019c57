/*
 * Lets the user build up a quantity by tapping keys that add to it, then hands the total to the
 * caller. quantity_ is the single state: the number keys and "Clean" set it, the label is bound to
 * it, and "Terminer" reads it. The keypad does not close itself; that is left to the two
 * callbacks.
 */
#include "presentation/core/quantity_keypad.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

// The second colour serves twice, as the border and as the background while the key is pressed.
QString keyStyle(const QString& background, const QString& border, const QString& text) {
  return QStringLiteral(
             "QPushButton { background: %1; border: 1px solid %2; color: %3; font-size: 20px;"
             " border-radius: 4px; }"
             "QPushButton:pressed { background: %2; }")
      .arg(background, border, text);
}

// Only the leading stretch is added here; the caller must add the closing one after its widgets,
// or the row is pushed to the right. The row has no parent until it is added to a layout.
QHBoxLayout* centredRow() {
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  row->addStretch();
  return row;
}

}  // namespace

// Either callback may be empty, in which case its key does nothing.
QuantityKeypad::QuantityKeypad(std::function<void()> onCancel, std::function<void(int)> onDone,
                               QWidget* parent)
    : QWidget(parent), onCancel_(std::move(onCancel)), onDone_(std::move(onDone)) {
  setObjectName(QStringLiteral("QuantityKeypad"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* heading = centredRow();
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::tinted(QStringLiteral("assets/icons/info-circle.svg"),
                                   QColor(0xFD, 0xFD, 0xFE), QSize(24, 24)));
  heading->addWidget(icon);
  heading->addSpacing(18);
  auto* title = new QLabel(QStringLiteral("Deja existant. Ajoute une quantite."), this);
  title->setObjectName(QStringLiteral("title"));
  title->setStyleSheet(
      QStringLiteral("color: %1; font-size: 16px; font-weight: 800;").arg(kLight.name()));
  heading->addWidget(title);
  heading->addStretch();
  column->addLayout(heading);
  column->addSpacing(10);

  quantityLabel_ = new QLabel(this);
  quantityLabel_->setObjectName(QStringLiteral("quantity"));
  quantityLabel_->setAlignment(Qt::AlignCenter);
  quantityLabel_->setStyleSheet(
      QStringLiteral("color: #494c5d; font-size: 50px; font-weight: 800;"));
  // Never squeezed below its line: the layout reads the style's font only once shown.
  QFont quantityFont = quantityLabel_->font();
  // Size and weight repeat the 50px and 800 of the style sheet above; change them together, or the
  // minimum height is measured for another font.
  quantityFont.setPixelSize(50);
  quantityFont.setWeight(QFont::ExtraBold);
  quantityLabel_->setMinimumHeight(QFontMetrics(quantityFont).height());
  // The keys change only the value and leave the text to this binding, so a value set from outside
  // through quantityValue() takes the same path to the label.
  quantity_.bind(quantityLabel_, [label = quantityLabel_](int q) { label->setNum(q); });
  column->addWidget(quantityLabel_);
  column->addSpacing(3);

  const QString numberStyle =
      keyStyle(kLight.name(), QStringLiteral("#f8f8fa"), QStringLiteral("#222533"));
  // Three rows of five keys, taken from kKeys; the bound must follow the table if a row is added.
  for (int r = 0; r < 3; ++r) {
    if (r > 0) column->addSpacing(10);
    auto* row = centredRow();
    for (int amount : kKeys[r]) {
      row->addSpacing(10);
      QPushButton* k = makeKey(QStringLiteral("+%1").arg(amount), numberStyle);
      // The amount is captured by value because the loop variable is gone by the time of the
      // click. Each tap adds to the current value: "+5", "+5" and "+20" give 30.
      connect(k, &QPushButton::clicked, this,
              [this, amount] { quantity_.set(quantity_.value() + amount); });
      row->addWidget(k);
    }
    row->addStretch();
    column->addLayout(row);
  }
  column->addSpacing(25);

  const QString red =
      keyStyle(QStringLiteral("#ff4c00"), QStringLiteral("#ff4c00"), kLight.name());
  const QString primary = AppColors::primary.toQColor().name();
  auto* actions = new QHBoxLayout();
  actions->addStretch();
  auto* group = new QHBoxLayout();
  group->setSpacing(10);
  group->setContentsMargins(10, 0, 10, 0);
  QPushButton* cancel = makeKey(QStringLiteral("Annuler"), red);
  QPushButton* clean = makeKey(QStringLiteral("Clean"), red);
  group->addWidget(cancel);
  group->addWidget(clean);
  actions->addLayout(group);
  actions->addStretch();
  // The primary colour is nearly white: the label stays dark to be read.
  QPushButton* done =
      makeKey(QStringLiteral("Terminer"), keyStyle(primary, primary, QStringLiteral("#131313")));
  actions->addWidget(done);
  actions->addStretch();
  column->addLayout(actions);
  column->addSpacing(15);

  // Replaces the 80 by 55 that makeKey() gave these three, so it has to come after they are made.
  for (QPushButton* k : {cancel, clean, done}) k->setFixedSize(120, 55);
  connect(clean, &QPushButton::clicked, this, [this] { quantity_.set(0); });
  // Cancelling leaves the quantity as it is; a caller that shows the same keypad again finds the
  // old total.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (onCancel_) onCancel_();
  });
  connect(done, &QPushButton::clicked, this, [this] {
    // The total is passed on unchecked, so it is 0 when no number key was tapped.
    if (onDone_) onDone_(quantity_.value());
  });
}

QPushButton* QuantityKeypad::makeKey(const QString& label, const QString& style) {
  auto* k = new QPushButton(label, this);
  // The label doubles as the object name that key() searches for, so labels must stay unique and a
  // changed text changes the lookup too.
  k->setObjectName(label);
  k->setFixedSize(80, 55);
  k->setStyleSheet(style);
  k->setCursor(Qt::PointingHandCursor);
  return k;
}

QPushButton* QuantityKeypad::key(const QString& label) const {
  // The match is on the full name, so "+1" does not find "+10". Searching direct children is
  // enough, because makeKey() gives each key the keypad as its parent, however deep its layout is
  // nested; an unknown label gives null.
  return findChild<QPushButton*>(label, Qt::FindDirectChildrenOnly);
}

}  // namespace zelvora
