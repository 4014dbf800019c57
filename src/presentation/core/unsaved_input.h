#pragma once

class QWidget;

// What the user typed or chose in a form and no save took yet. A page's
// screen holding some stays built while the page is on the stack (Router).
namespace zelvora::unsaved_input {

// Marks `form` (a side form, a full-page form's screen): what is typed or
// chosen in it counts. Searches and filters, outside the forms, never do.
void markForm(QWidget* form);

// An input other than a text editor (a choice, a picture, a selection) says
// whether it holds a value the user gave and no save took. A form whose
// inputs stay through its save, or that the code empties, says false again
// when the code gives it its record (as text the code puts in counts as the
// code's); a form built anew after its save starts without marks.
void setHeld(QWidget* input, bool held);

// True when `inputs` itself or an input inside it holds what the user typed
// or chose, a form or not: what a form carries over (setHeld on itself)
// before it builds those inputs again.
bool heldIn(const QWidget* inputs);

// True when a form on `screen` holds unsaved input: an editable text typed
// since the code last put text in it (QLineEdit::isModified,
// QTextDocument::isModified), or an input that says it holds one.
bool holds(const QWidget* screen);

}  // namespace zelvora::unsaved_input
