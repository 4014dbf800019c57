#include "presentation/register/add_structure_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/platform.h"
#include "presentation/register/controllers/add_structure_controller.h"
#include "presentation/register/widgets/structure_form.h"

namespace zelvora {

AddStructureScreen::AddStructureScreen(std::shared_ptr<AddStructureController> controller,
                                       QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("AddStructureScreen"));
  form_ = new StructureForm(StructureForm::Copy::addStructure, controller_.get());
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("formCard"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("formHolder"));
  holder->setAutoFillBackground(true);
  QPalette white = holder->palette();
  white.setColor(QPalette::Window, QColor(0xFD, 0xFD, 0xFE));
  holder->setPalette(white);
  auto* v = new QVBoxLayout(holder);
  v->setContentsMargins(20, 20, 20, 20);
  v->addWidget(form_);
  v->addStretch(1);
  scroll_->setWidget(holder);
  layOut();
}

void AddStructureScreen::layOut() {
  const int w = width();
  const int h = height();
  if (Platform::isPhone()) {
    scroll_->setGeometry(0, 0, w, h);
    return;
  }
  const int cardWidth = std::min(600, w - 50);
  scroll_->setGeometry((w - cardWidth) / 2, 25, cardWidth, h - 50);
}

void AddStructureScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

}  // namespace zelvora
