#include "presentation/core/contact_number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "infrastructure/session/session_view.h"
#include "platform/urls/contact_links.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/launch_whatsapp.h"

namespace zelvora {
namespace {

QWidget* phoneIcon() {
  auto* holder = new QWidget();
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(4, 0, 0, 0);
  auto* icon = new QLabel(holder);
  icon->setPixmap(AppIcons::glyph(Glyph::phone, QColor(0x13, 0x13, 0x13), 20));
  row->addWidget(icon);
  return holder;
}

}  // namespace

QString ContactNumber::whatsappText(const QString& structureName) {
  return QStringLiteral("Message de \"") + structureName + QStringLiteral("\n\"");
}

ContactNumber::ContactNumber(const QString& phone, std::function<void()> onOrder, QWidget* parent)
    : QWidget(parent), phone_(phone), onOrder_(std::move(onOrder)) {
  setObjectName(QStringLiteral("ContactNumber"));
  setCursor(Qt::PointingHandCursor);
  const QColor card = AppColors::bgColorCard.toQColor();
  chip_ = XButton::primaryFull(nullptr, phone_,
                               {.background = card,
                                .disableColor = card,
                                .enabled = false,
                                .endIcon = phoneIcon(),
                                .fontSize = 12,
                                .height = 35});
  chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chip_);
}

void ContactNumber::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    openMenu();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ContactNumber::openMenu() {
  if (popover_) return;
  auto popover = std::make_shared<QPointer<Popover>>();
  auto close = [popover] {
    if (*popover) (*popover)->dismiss();
  };
  const QString phone = phone_;
  const QColor light = AppColors::bgColorCard.toQColor();

  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(5, 0, 5, 5);
  column->setSpacing(0);
  auto add = [column](XButton* button, const char* name) {
    button->setObjectName(QString::fromLatin1(name));
    column->addSpacing(5);
    column->addWidget(button);
  };
  add(XButton::primary(
          [phone, close] {
            UrlOpener::current().open(ContactLinks::tel(phone));
            close();
          },
          QStringLiteral("Telephone")),
      "telephone");
  add(XButton::primaryFull(
          [phone, close] {
            const QString name =
                QString::fromStdString(SessionView::current().structureName().value_or(""));
            launchWhatsapp(phone, whatsappText(name));
            close();
          },
          QStringLiteral("Whatsapp"), {.background = QColor(0x00, 0x96, 0x88), .textColor = light}),
      "whatsapp");
  add(XButton::primaryFull(
          [close, onOrder = onOrder_] {
            close();
            if (onOrder) onOrder();
          },
          QStringLiteral("Commander"),
          {.background = QColor(0xFF, 0x98, 0x00), .textColor = light}),
      "order");
  column->addStretch();
  XButton* cancel = XButton::deleteButton(close, QStringLiteral("Annuler"));
  cancel->setObjectName(QStringLiteral("cancel"));
  column->addWidget(cancel);
  popover_ = Popover::open(this, content, {.size = QSize(200, 200)});
  *popover = popover_;
}

}  // namespace zelvora
