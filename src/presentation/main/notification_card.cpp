/*
 * Builds one notification's card once, in its constructor, from its own copy of the notification.
 * The sender is looked up during that build, and the sender row exists only if the lookup
 * succeeds. The "Details" button and outside callers both go through press(), which hands the
 * notification to the stored action. paintEvent draws the rounded background behind the labels, so
 * its insets and the layout margins have to agree. Nothing is rebuilt later: a changed
 * notification needs a new card.
 */
#include "presentation/main/notification_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log.h"
#include "core/record/enumeration.h"
#include "core/service_locator.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/network_image.h"
#include "presentation/core/surface.h"
#include "presentation/core/palette.h"

namespace zelvora {
namespace {

// The weight is cast straight to QFont::Weight, so callers pass numbers on the font weight scale,
// here 100 to 900. Word wrap lets a long text grow downwards instead of widening the card.
QLabel* text(const std::string& value, int weight, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(value), parent);
  QFont font = label->font();
  font.setPixelSize(12);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

// The sender, from the local database only.
std::optional<UserAccount> localUser(std::int64_t id) {
  return LocalStoreServices::findUser(id);
}

}  // namespace

NotificationCard::NotificationCard(NotificationMessage notification, Action action, QWidget* parent)
    : QWidget(parent), notification_(std::move(notification)), action_(std::move(action)) {
  setObjectName(QStringLiteral("NotificationCard"));
  auto* outer = new QVBoxLayout(this);
  // A deleted notification leaves a widget of height 0 with no children. The early return also
  // leaves sender_ empty and details_ null, so detailsButton() returns null for such a card.
  if (notification_.deleteAt) {
    outer->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(0);
    return;
  }
  // In each sum the first number is the inset of the surface drawn in paintEvent and the second is
  // the padding inside it. Change an inset here and in paintEvent together, or the text drifts off
  // the background.
  outer->setContentsMargins(15 + 8, 8 + 8, 15 + 8, 8 + 8);
  outer->setSpacing(4);
  // A notification without a sender id is looked up as id 0.
  sender_ = localUser(notification_.senderId.value_or(0));
  if (sender_) {
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    const QColor color = HexColor::fromHex(sender_->color).toQColor();
    auto* photo = new NetworkImage(QString::fromStdString(sender_->profileImage.value_or("")),
                                   color, QSize(50, 50), NetworkImage::Shape::circle, 25, this);
    photo->setFixedSize(50, 50);
    row->addWidget(photo);
    auto* names = new QVBoxLayout();
    names->setSpacing(0);
    QLabel* name = text(sender_->firstName.value_or("") + " " + sender_->lastName.value_or("") + " ",
                        800, this);
    name->setObjectName(QStringLiteral("senderName"));
    // A sender stored without a role is shown as an employer.
    const UserRole role = sender_->role.value_or(UserRole::EMPLOYER);
    QLabel* roleLabel = text(std::string(enumLabel(role)), 400, this);
    roleLabel->setObjectName(QStringLiteral("senderRole"));
    roleLabel->setStyleSheet(QStringLiteral("color: #131313;"));
    names->addWidget(name);
    names->addWidget(roleLabel);
    row->addLayout(names, 1);
    outer->addLayout(row);
  }
  outer->addSpacing(10);
  // An absent or empty text adds no label at all, so it leaves no blank line or extra spacing.
  // Capturing by reference is fine because the lambda is used only inside this constructor.
  const auto addText = [&](const std::optional<std::string>& value, int weight, const char* name) {
    if (!value || value->empty()) return;
    QLabel* label = text(*value, weight, this);
    label->setObjectName(QString::fromLatin1(name));
    outer->addWidget(label);
  };
  addText(notification_.label, 900, "label");
  addText(notification_.title, 400, "title");
  addText(notification_.subtitle, 100, "subtitle");
  auto* details = new QPushButton(QStringLiteral("Details  \u2192"), this);
  details->setObjectName(QStringLiteral("details"));
  details->setFlat(true);
  details->setCursor(Qt::PointingHandCursor);
  details->setStyleSheet(
      QStringLiteral("QPushButton { color: #131313; font-size: 12px; font-weight: 900; border: "
                     "none; padding: 4px; }"));
  connect(details, &QPushButton::clicked, this, [this] { press(); });
  details_ = details;
  outer->addWidget(details, 0, Qt::AlignRight);
}

void NotificationCard::press() {
  if (action_) {
    const NotificationMessage copy = notification_;  // the action may close the card
    action_(copy);
  }
}

void NotificationCard::paintEvent(QPaintEvent*) {
  if (notification_.deleteAt) return;
  QPainter p(this);
  Surface::Style style;
  style.fill = QColor(0xFD, 0xFD, 0xFE);
  style.corners = Corners::all(10);
  // A card of 400 by 120 gets a surface of 370 by 104 starting at (15, 8); the rest stays clear as
  // the gap between cards.
  Surface::paint(p, rect().adjusted(15, 8, -15, -8), style);
}

}  // namespace zelvora
