/*
 * Shows a page title under a back arrow, and leaves the page when the arrow is clicked or the
 * platform's Back key sequence is pressed. Both ways end in leave(), and canLeave() decides both
 * whether the arrow is visible and whether leave() acts, so the two follow one rule. The router is
 * asked for again through Navigator at each use, and a null one counts as nowhere to go.
 */
#include "presentation/core/placeholder_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/navigator.h"
#include "presentation/core/router.h"

namespace zelvora {
namespace {

// Where the back arrow leads: the page below, else the start page.
bool canLeave(const Router* router) {
  if (!router) return false;
  // At depth 1 on the start route both tests fail; at depth 1 on another route the second one
  // still lets the user out.
  return router->depth() > 1 || router->currentRoute() != Routes::initialRoute();
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
  setObjectName(QStringLiteral("PlaceholderScreen"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  back_ = new QToolButton(this);
  back_->setObjectName(QStringLiteral("back"));
  back_->setAutoRaise(true);
  back_->setFocusPolicy(Qt::StrongFocus);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setToolTip(QStringLiteral("Retour"));
  back_->setIcon(QIcon(AppIcons::tinted(QStringLiteral("assets/icons/menu/arrow_back.svg"),
                                        QColor(0x13, 0x13, 0x13), QSize(23, 23))));
  back_->setIconSize(QSize(23, 23));
  connect(back_, &QToolButton::clicked, this, [this] { leave(); });
  top->addWidget(back_);
  top->addStretch();
  layout->addLayout(top);
  auto* label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("title"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(18);
  label->setFont(font);
  layout->addWidget(label, 1);
  auto* shortcut = new QShortcut(QKeySequence::Back, this);
  connect(shortcut, &QShortcut::activated, this, [this] { leave(); });
}

bool PlaceholderScreen::leave() {
  Router* router = Navigator::instance().router();
  if (!canLeave(router)) return false;
  if (router->back()) return true;
  // Reached when back() reports that it closed nothing, as for a page opened alone; the move to
  // the start page counts as leaving too.
  router->offAll(Routes::initialRoute());
  return true;
}

void PlaceholderScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Decided at each show, since the router's depth and route may have changed since construction.
  back_->setVisible(canLeave(Navigator::instance().router()));
}

}  // namespace zelvora
