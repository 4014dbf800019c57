#include "presentation/core/not_found404_error.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvora {

NotFound404Error::NotFound404Error(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NotFound404Error"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(30, 30, 250, 100);
  layout->addStretch();

  auto* heading = new QLabel(QStringLiteral("Dead End"), this);
  heading->setObjectName(QStringLiteral("heading"));
  QFont headingFont = heading->font();
  headingFont.setPointSize(25);
  headingFont.setWeight(QFont::Medium);
  headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  heading->setFont(headingFont);
  layout->addWidget(heading);

  auto* message =
      new QLabel(QStringLiteral("Oops! The page you are looking for\nis not found"), this);
  message->setObjectName(QStringLiteral("message"));
  QFont messageFont = message->font();
  messageFont.setPointSize(16);
  messageFont.setWeight(QFont::Medium);
  messageFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  message->setFont(messageFont);
  layout->addWidget(message);

  // The button does nothing on purpose.
  auto* home = new QPushButton(QStringLiteral("Home"), this);
  home->setObjectName(QStringLiteral("home"));
  layout->addWidget(home);
}

}  // namespace zelvora
