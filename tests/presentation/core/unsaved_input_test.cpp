// What counts as unsaved input on a screen: text typed or a choice made in a
// form, not text the code put in, nor a search or a filter outside the forms.
#include "presentation/core/unsaved_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_text_field_text.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

// Checks that unsaved_input::holds() reports input a person gave inside a marked form and ignores
// the rest. A table pairs an action on a freshly built screen with the answer expected: a person's
// input is played by key presses or choose(), the code's own changes by setText() or setHtml().
// The screen also carries inputs outside the form, which show that the mark set by markForm()
// decides where input counts.
const QColor kInk(0x13, 0x13, 0x13);

// A list page's screen: a search and a filter above, a side form beside.
struct Screen {
  QWidget* root = nullptr;
  QLineEdit* search = nullptr;
  XDropDownSimple<int>* filter = nullptr;
  XTextFieldText* name = nullptr;
  XTextFieldText* comment = nullptr;  // several lines
  QTextEdit* note = nullptr;
  XDropDownSimple<int>* type = nullptr;
};

// Each value equals its position, so choose(1) below is a change from the starting item and
// choose(0) is none.
std::vector<DropDownItem<int>> twoItems() {
  return {DropDownItem<int>::text(0, QStringLiteral("Un")),
          DropDownItem<int>::text(1, QStringLiteral("Deux"))};
}

// The layouts hand the widgets created without a parent to the root or the form, so deleting the
// root frees them all.
Screen buildScreen(QWidget* parent) {
  Screen s;
  s.root = new QWidget(parent);
  auto* column = new QVBoxLayout(s.root);
  s.search = new QLineEdit;
  column->addWidget(s.search);
  s.filter = new XDropDownSimple<int>(twoItems(), 0, nullptr);
  column->addWidget(s.filter);
  auto* form = new QWidget;
  unsaved_input::markForm(form);
  auto* fields = new QVBoxLayout(form);
  s.name = XTextFieldText::full(nullptr, QStringLiteral("Nom"), {}, kInk);
  fields->addWidget(s.name);
  XTextFieldText::Options several;
  several.maxLines = 3;
  s.comment = XTextFieldText::full(nullptr, QStringLiteral("Commentaire"), {}, kInk, several);
  fields->addWidget(s.comment);
  s.note = new QTextEdit;
  fields->addWidget(s.note);
  s.type = new XDropDownSimple<int>(twoItems(), 0, nullptr);
  fields->addWidget(s.type);
  column->addWidget(form);
  s.root->show();
  return s;
}

class UnsavedInputTest : public test::WidgetTest {};

TEST_F(UnsavedInputTest, TypedOrChosenInAFormCountsWhatTheCodePutInDoesNot) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> act;
    bool held;
  };
  const Case cases[] = {
      {"nothing done", [](Screen&) {}, false},
      {"a name typed", [](Screen& s) { QTest::keyClicks(s.name->lineEdit(), "Awa"); }, true},
      {"a name put in by the code", [](Screen& s) { s.name->setText("Awa"); }, false},
      {"a name typed, then the form emptied after its save",
       [](Screen& s) {
         QTest::keyClicks(s.name->lineEdit(), "Awa");
         // The empty text set by the code ends the earlier typing: "Awa" alone is held, as the
         // first typed case shows, and here nothing is.
         s.name->setText("");
       },
       false},
      {"a comment typed", [](Screen& s) { QTest::keyClicks(s.comment->textEdit(), "Lundi"); },
       true},
      {"a comment put in by the code", [](Screen& s) { s.comment->setText("Lundi"); }, false},
      {"a note typed", [](Screen& s) { QTest::keyClicks(s.note, "Ciment"); }, true},
      {"a note loaded by the code", [](Screen& s) { s.note->setHtml("<b>Ciment</b>"); }, false},
      {"another type chosen", [](Screen& s) { s.type->choose(1); }, true},
      {"the type shown chosen again", [](Screen& s) { s.type->choose(0); }, false},
      {"a search typed and a filter chosen, outside the form",
       [](Screen& s) {
         QTest::keyClicks(s.search, "Aw");
         s.filter->choose(1);
       },
       false},
      {"a search typed on a screen that is a form itself",
       [](Screen& s) {
         // The mark is put on after the screen is built and shown, and it reaches the search,
         // which sits directly under the root.
         unsaved_input::markForm(s.root);
         QTest::keyClicks(s.search, "Aw");
       },
       true},
  };
  for (const Case& c : cases) {
    Screen s = buildScreen(window.get());
    c.act(s);
    EXPECT_EQ(unsaved_input::holds(s.root), c.held) << c.what;
    // Takes this case's screen out of the window before the next one is built, so no input carries
    // over.
    delete s.root;
  }
  EXPECT_FALSE(unsaved_input::holds(nullptr));
}

}  // namespace
}  // namespace zelvora
