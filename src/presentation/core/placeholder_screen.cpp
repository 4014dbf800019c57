#include "presentation/core/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelvora {

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
  setObjectName(QStringLiteral("PlaceholderScreen"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("title"));
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(18);
  label->setFont(font);
  layout->addWidget(label);
}

}  // namespace zelvora
