/*
 * Runs a type-ahead line edit whose suggestions drop down in a box parented to the window, so that
 * the box can extend past the field's own bounds. Focus or typing leads to openSuggestions, which
 * creates the box if needed, fills it from the subclass, places it and shows it. Typed text goes
 * to the controller and the subclass before the suggestions are read again. A click or Return ends
 * in pick, which closes the box and hands the row number to the subclass. One event filter serves
 * both the line edit and the window.
 */
#include "presentation/core/x_auto_complete_base.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <QVBoxLayout>

#include "presentation/core/app_colors.h"
#include "presentation/core/line_input.h"
#include "presentation/core/surface.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

// In pixels; taller content scrolls.
constexpr int kMaxBoxHeight = 300;

// Sets the active and inactive groups alike, so the text keeps its colour when the window loses
// activation. The transparent base lets the card drawn in paintEvent show through the line edit.
QPalette darkText(QPalette palette) {
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, zelvora::palette::kDark);
    palette.setColor(group, QPalette::Text, zelvora::palette::kDark);
    palette.setColor(group, QPalette::Base, Qt::transparent);
  }
  return palette;
}

// One suggestion on a box of primaryMain, 16 by 8 around it.
QWidget* suggestionHolder(QWidget* control) {
  auto* holder = new QWidget();
  holder->setAutoFillBackground(true);
  QPalette palette = holder->palette();
  palette.setColor(QPalette::Window, AppColors::primaryMain.toQColor());
  holder->setPalette(palette);
  // Clicks pass through to the list beneath, which needs them to emit itemClicked.
  holder->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(16, 8, 16, 8);
  // A null control is accepted and leaves a row made of margins alone.
  if (control) layout->addWidget(control);
  layout->addStretch();
  return holder;
}

}  // namespace

XAutoCompleteBase::XAutoCompleteBase(const Setup& s, QWidget* parent)
    : QWidget(parent),
      controller_(s.controller),
      cornerRadius_(s.cornerRadius),
      cardCorners_(s.cardCorners) {
  setObjectName(QStringLiteral("XAutoCompleteTextFormField"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 6, 20, 6);
  column->setSpacing(0);
  if (!s.label.isEmpty()) {
    auto* label = new QLabel(s.label, this);
    label->setObjectName(QStringLiteral("label"));
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setPalette(darkText(label->palette()));
    column->addWidget(label);
  }
  auto* row = new QHBoxLayout();
  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  QFont f = edit_->font();
  f.setPixelSize(16);
  f.setWeight(QFont::Normal);
  edit_->setFont(f);
  edit_->setPalette(darkText(edit_->palette()));
  filterLineInput(edit_, LineInput::text);
  // The hint is not drawn.
  edit_->setText(controller_ ? controller_->text() : s.initialText);
  row->addWidget(edit_, 1);
  if (!s.suffixIcon.isNull()) {
    auto* icon = new QLabel(this);
    icon->setPixmap(s.suffixIcon.pixmap(20, 20));
    row->addWidget(icon);
  }
  column->addLayout(row);
  edit_->installEventFilter(this);

  // textEdited fires for the user's typing and not for setText, so text set by code does not open
  // the box. The order matters: `edited` may change what the suggestions are, and they are read
  // after it.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (controller_) controller_->setText(text);
    edited(text);
    if (edit_->hasFocus()) openSuggestions();
  });
  if (controller_) {
    connect(controller_, &TextEditingController::textChanged, this, [this](const QString& t) {
      // Typing comes back here through the controller. Without the comparison, setText would run
      // on each keystroke and throw the cursor to the end of the line.
      if (edit_->text() != t) edit_->setText(t);
    });
  }
}

// The box lives in the window: it goes with the field.
XAutoCompleteBase::~XAutoCompleteBase() {
  // The box is a child of the window, so Qt does not delete it with this field. The guarded
  // pointer is null if the window has already destroyed it.
  if (box_) {
    box_->hide();
    box_->deleteLater();
  }
}

QString XAutoCompleteBase::boxMessage() const {
  // Visibility includes the parents', so a closed box reports an empty message even though the
  // label keeps its text.
  return message_ && message_->isVisible() ? message_->text() : QString();
}

void XAutoCompleteBase::openSuggestions() {
  QWidget* host = window();
  // A field that has moved to another window needs a new box there; otherwise the existing one is
  // reused and just refilled.
  if (!box_ || box_->parentWidget() != host) {
    if (box_) box_->deleteLater();
    auto* box = new QWidget(host);
    box->setObjectName(QStringLiteral("suggestionBox"));
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, AppColors::bgColorCard.toQColor());
    box->setPalette(palette);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(box);
    // Clicking a suggestion must leave the focus in the line edit: losing it closes the box before
    // the click could pick anything.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::Box);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(list_->row(item)); });
    layout->addWidget(list_);
    message_ = new QLabel(box);
    message_->setAlignment(Qt::AlignCenter);
    message_->setMargin(16);
    QFont italic = message_->font();
    italic.setItalic(true);
    message_->setFont(italic);
    message_->setPalette(darkText(message_->palette()));
    layout->addWidget(message_);
    box_ = box;
    // Lets eventFilter place the box again when the window is resized.
    host->installEventFilter(this);
  }
  // Filling comes before placing, because the box is sized from the rows.
  fill();
  placeBox();
  box_->show();
  box_->raise();
}

void XAutoCompleteBase::fill() {
  list_->clear();
  std::vector<QWidget*> controls;
  // Whatever the subclass throws ends here as a message; nothing reaches the event handler that
  // opened the box.
  try {
    controls = buildSuggestions();
  } catch (...) {
    showMessage(QStringLiteral("Liste vide"));
    return;
  }
  if (controls.empty()) {
    showMessage(QStringLiteral("Aucune suggestion trouvée"));
    return;
  }
  message_->hide();
  list_->show();
  for (QWidget* control : controls) {
    auto* item = new QListWidgetItem(list_);
    QWidget* holder = suggestionHolder(control);
    // The list does not size a row from its widget, and placeBox adds up these same hints.
    item->setSizeHint(holder->sizeHint());
    list_->setItemWidget(item, holder);
  }
}

void XAutoCompleteBase::showMessage(const QString& text) {
  list_->hide();
  message_->setText(text);
  message_->show();
}

void XAutoCompleteBase::placeBox() {
  if (!box_) return;
  QWidget* host = box_->parentWidget();
  // The field's bottom left corner in the window's coordinates, which the box's geometry uses.
  const QPoint at = mapTo(host, QPoint(0, height()));
  int contentHeight = 0;
  if (list_->isVisible() || !message_->isVisible()) {
    for (int i = 0; i < list_->count(); ++i) contentHeight += list_->item(i)->sizeHint().height();
    contentHeight += 2 * list_->frameWidth();
  } else {
    contentHeight = message_->sizeHint().height();
  }
  // The space down to the window's bottom edge, but at least 40. In a window 600 high with the
  // field ending at 450, 400 pixels of rows get min(400, 300, 150) = 150.
  const int available = std::max(40, host->height() - at.y());
  const int height = std::min({contentHeight, kMaxBoxHeight, available});
  // As wide as the widest suggestion (and the scroll bar when they are
  // taller than the box), within the window.
  int widest = 0;
  if (list_->isVisible() || !message_->isVisible()) {
    for (int i = 0; i < list_->count(); ++i) {
      widest = std::max(widest, list_->item(i)->sizeHint().width());
    }
    widest += 2 * list_->frameWidth();
    if (height < contentHeight) widest += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  // At least the field's width, at most the window's, which also keeps the upper bound of the
  // clamp below from going negative. A box 300 wide wanted at x 150 in a window 400 wide is moved
  // left to 100.
  const int w = std::min(std::max(width(), widest), host->width());
  const int x = std::clamp(at.x(), 0, host->width() - w);
  box_->setGeometry(x, at.y(), w, height);
}

void XAutoCompleteBase::closeSuggestions() {
  if (box_) box_->hide();
}

void XAutoCompleteBase::pick(int index) {
  closeSuggestions();
  if (index < 0) return;
  // The selection action may destroy this field, so after `picked` only this local guarded pointer
  // is used, no member.
  QPointer<QLineEdit> edit(edit_);
  picked(index);
  // A suggestion picked is the user's input, whatever text it put in.
  if (edit) edit->setModified(true);
}

void XAutoCompleteBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Surface::Style style;
  style.fill = AppColors::bgColor.toQColor();
  style.corners = Corners::all(cardCorners_ ? cornerRadius_ : 4);
  Surface::paint(p, rect(), style);
}

// Handled keys return true and stop here; the others go on to the line edit. Arrow keys move the
// list's current row while the focus and the cursor stay in the text.
bool XAutoCompleteBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn) {
      openSuggestions();
    } else if (event->type() == QEvent::FocusOut) {
      closeSuggestions();
    } else if (event->type() == QEvent::KeyPress && isSuggestionBoxOpen() && list_->isVisible()) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int row = list_->currentRow();
      if (key->key() == Qt::Key_Down) {
        // With no current row, -1 + 1 selects the first; on the last row the selection stays put.
        list_->setCurrentRow(std::min(row + 1, list_->count() - 1));
        return true;
      }
      if (key->key() == Qt::Key_Up) {
        list_->setCurrentRow(std::max(row - 1, 0));
        return true;
      }
      // Without a selected row, Return keeps its ordinary effect in the line edit.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
        pick(row);
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        closeSuggestions();
        return true;
      }
    }
  } else if (box_ && watched == box_->parentWidget() && event->type() == QEvent::Resize) {
    placeBox();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvora
