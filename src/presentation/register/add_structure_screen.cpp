/*
 * Places the structure form in a scroll area and sets its geometry by hand, at construction and at
 * each resize.
 */
#include "presentation/register/add_structure_screen.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/platform.h"
#include "presentation/register/controllers/add_structure_controller.h"
#include "presentation/register/widgets/structure_form.h"

namespace zelvora {

AddStructureScreen::AddStructureScreen(std::shared_ptr<AddStructureController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddStructureScreen"));
  form_ = new StructureForm(StructureForm::Copy::addStructure, controller_.get());
  scroll_ = form_->inScrollArea(this, Qt::ScrollBarAlwaysOff);
  scroll_->setObjectName(QStringLiteral("formCard"));
  // Needs scroll_, which layOut uses without a check.
  layOut();
}

void AddStructureScreen::layOut() {
  const int w = width();
  const int h = height();
  if (Platform::isPhone()) {
    scroll_->setGeometry(0, 0, w, h);
    return;
  }
  // The card is at most 600 wide, with 25 pixels free on each side. A width of 800 gives a card of
  // 600 at x = 100; 500 gives 450 at x = 25.
  const int cardWidth = std::min(600, w - 50);
  scroll_->setGeometry((w - cardWidth) / 2, 25, cardWidth, h - 50);
}

void AddStructureScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

}  // namespace zelvora
