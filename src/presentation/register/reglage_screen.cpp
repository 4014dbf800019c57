/*
 * Shows the settings form in one of two arrangements, chosen once in the constructor from the
 * platform. Phones get a column managed by a layout, topped by a link to the other structures
 * unless the controller is in create mode. Elsewhere buildPane() makes the structures pane, and
 * layOut() places it and the form's scroll area by hand at each resize. In the phone case pane_
 * and structures_ stay null, which layOut() and the list accessors check for.
 */
#include "presentation/register/reglage_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/detached_task.h"
#include "core/platform.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/navigator.h"
#include "presentation/core/page_text.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/widgets/structure_list.h"
#include "presentation/register/widgets/structure_form.h"
#include "presentation/core/palette.h"

namespace zelvora {

ReglageScreen::ReglageScreen(std::shared_ptr<RegisterController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("ReglageScreen"));
  RegisterController* c = controller_.get();
  const bool phone = Platform::isPhone();
  form_ = new StructureForm(
      phone ? StructureForm::Copy::settingsPhone : StructureForm::Copy::settingsDesktop, c);
  unsaved_input::markForm(form_);
  if (phone) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Read once while building: a later change of mode neither adds nor removes the link.
    if (!c->createMode()) {
      auto* others = new QPushButton(QStringLiteral("Mes autres structures  →"), this);
      others->setObjectName(QStringLiteral("otherStructures"));
      others->setFlat(true);
      others->setCursor(Qt::PointingHandCursor);
      others->setStyleSheet(QStringLiteral(
          "QPushButton { border: none; text-align: left; padding: 12px 16px; font-size: 15px; "
          "font-weight: bold; color: #131313; background: #FDFDFE; }"));
      connect(others, &QPushButton::clicked, this, [] { openRoute("/reglages/mes-structures"); });
      column->addWidget(others);
    }
    // At the narrowest window the form may be wider than its column: it scrolls, never cut.
    scroll_ = form_->inScrollArea(this, Qt::ScrollBarAsNeeded);
    column->addWidget(scroll_, 1);
    return;
  }
  pane_ = buildPane();
  scroll_ = form_->inScrollArea(this, Qt::ScrollBarAsNeeded);
  scroll_->setObjectName(QStringLiteral("formCard"));
  layOut();
}

XButton* ReglageScreen::addButton() const {
  return findChild<XButton*>(QStringLiteral("addStructure"));
}

QPushButton* ReglageScreen::otherStructuresLink() const {
  return findChild<QPushButton*>(QStringLiteral("otherStructures"));
}

QListView* ReglageScreen::listView() const { return structures_ ? structures_->listView() : nullptr; }

NoDataWidget* ReglageScreen::noData() const { return structures_ ? structures_->noData() : nullptr; }

QWidget* ReglageScreen::buildPane() {
  RegisterController* c = controller_.get();
  auto* pane = new QWidget(this);
  pane->setObjectName(QStringLiteral("structuresPane"));
  auto* v = new QVBoxLayout(pane);
  v->setContentsMargins(20, 20, 20, 20);
  v->setSpacing(12);
  XButton::PrimaryOptions o;
  o.height = 40;
  XButton* add = XButton::primary([] { openRoute("/add-structure"); },
                                  QStringLiteral("Ajouter une nouvelle structure"), o);
  add->setObjectName(QStringLiteral("addStructure"));
  v->addWidget(add, 0, Qt::AlignLeft);
  QLabel* heading = textLabel(QStringLiteral("Selectionner une structure pour changer"), 15, kDark,
                              QFont::Bold, pane);
  heading->setWordWrap(true);
  v->addWidget(heading);
  structures_ = new StructureList(c, StructureList::Deleted::shown, pane);
  v->addWidget(structures_, 1);
  return pane;
}

void ReglageScreen::layOut() {
  // On phones the column layout does the placing, so there is nothing to do by hand.
  if (pane_ == nullptr) return;
  const int w = width();
  const int h = height();
  // The form's card: 1/2.7 of the width, never so narrow that its rows are cut.
  const int formWidth = std::min(w - 260, std::max(static_cast<int>(w / 2.7), 460));
  pane_->setGeometry(0, 0, w - formWidth - 20, h);
  // Starts 10 pixels after the pane's right edge and ends 10 before the window's, with the same
  // margin above and below.
  scroll_->setGeometry(w - formWidth - 10, 10, formWidth, h - 20);
}

void ReglageScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

}  // namespace zelvora
