/*
 * Finds unsaved input by asking the widgets themselves, with no list kept aside: dynamic
 * properties carry the form and held marks, and editors their own modified flag. holds looks for
 * marked forms on a screen, and heldIn takes the widget given as it is; both test it and its
 * descendants through typedOrHeld.
 */
#include "presentation/core/unsaved_input.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace zelvora::unsaved_input {
namespace {

constexpr const char* kForm = "zelvoraForm";
constexpr const char* kHeld = "zelvoraUnsavedInput";

bool typedOrHeld(const QWidget* w) {
  // Tested before the type, so the mark counts on any widget, a read-only editor included.
  if (w->property(kHeld).toBool()) return true;
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
    return !line->isReadOnly() && line->isModified();
  }
  if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
    return !rich->isReadOnly() && rich->document()->isModified();
  }
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
    return !plain->isReadOnly() && plain->document()->isModified();
  }
  return false;
}

bool formHolds(const QWidget* form) {
  // findChildren leaves out the widget it is called on, so the form is tested apart.
  if (typedOrHeld(form)) return true;
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    if (typedOrHeld(w)) return true;
  }
  return false;
}

}  // namespace

void markForm(QWidget* form) {
  if (form) form->setProperty(kForm, true);
}

void setHeld(QWidget* input, bool held) {
  if (input) input->setProperty(kHeld, held);
}

bool heldIn(const QWidget* inputs) { return inputs != nullptr && formHolds(inputs); }

bool holds(const QWidget* screen) {
  if (!screen) return false;
  if (screen->property(kForm).toBool()) return formHolds(screen);
  for (const QWidget* w : screen->findChildren<QWidget*>()) {
    if (w->property(kForm).toBool() && formHolds(w)) return true;
  }
  return false;
}

}  // namespace zelvora::unsaved_input
