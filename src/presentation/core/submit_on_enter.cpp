/*
 * Filters the key presses that reach a form and turns a plain Enter into a click on one of its
 * buttons.
 */
#include "presentation/core/submit_on_enter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zelvora {

SubmitOnEnter* SubmitOnEnter::install(QWidget* form, QAbstractButton* mainButton) {
  return new SubmitOnEnter(form, mainButton);
}

SubmitOnEnter::SubmitOnEnter(QWidget* form, QAbstractButton* mainButton)
    : QObject(form), main_(mainButton) {
  form->installEventFilter(this);
}

bool SubmitOnEnter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  // Enter on the numeric keypad carries the keypad modifier, so that one is let through;
  // Shift+Enter and the like are left alone.
  if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
  // The form only sees the keys its fields left.
  auto* form = static_cast<QWidget*>(parent());
  auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  if (!focused) focused = qobject_cast<QAbstractButton*>(form->focusWidget());
  // A focused button outside the form does not count, and the main button is used instead.
  QAbstractButton* pressed = focused && form->isAncestorOf(focused) ? focused : main_.data();
  // Returning false lets the key travel on when there is nothing to press.
  if (!pressed || !pressed->isEnabled() || !pressed->isVisible()) return false;
  pressed->click();
  return true;
}

}  // namespace zelvora
