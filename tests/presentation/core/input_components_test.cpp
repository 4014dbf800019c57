/*
 * Drives the buttons, text fields, drop-downs, search field and type-ahead with simulated mouse,
 * keyboard and clipboard input, then compares what they show with what their callbacks received.
 * Callbacks write into locals captured by reference, so a test reads the result straight after the
 * input. Widgets are mostly put in the fixture's window with place(). Loops that build a field for
 * each row delete it before the next one, while the captured locals still exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "presentation/core/reusable_primary_button.h"
#include "presentation/core/x_auto_complete_text_form_field.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_drop_down_simple.h"
#include "presentation/core/x_drop_down_simple1.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/core/x_text_search.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

const QColor kInputInk(0x13, 0x13, 0x13);

class InputComponentsTest : public test::WidgetTest {
 protected:
  // The type-ahead tests call this first, because they depend on the field gaining and losing
  // focus, and keyboard focus belongs to the active window. ASSERT_TRUE needs a function that
  // returns void, and on failure it leaves only this function.
  void activate() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

TEST_F(InputComponentsTest, ButtonLabelsShowInCapitals) {
  const std::pair<QString, QString> rows[] = {
      {"Enregistre", "ENREGISTRE"},
      {"mIxEd cAse", "MIXED CASE"},
      {QString::fromUtf8("Réessayer"), QString::fromUtf8("RÉESSAYER")},
  };
  for (const auto& [given, shown] : rows) {
    // The list builds all four buttons before the first check. They have no parent, so each one is
    // deleted here. The accented row shows that capitals are not limited to ASCII letters.
    for (XButton* b :
         {XButton::primary(nullptr, given), XButton::secondary(nullptr, given),
          XButton::deleteButton(nullptr, given), XButton::primaryFull(nullptr, given)}) {
      EXPECT_EQ(b->label(), shown);
      delete b;
    }
  }
}

TEST_F(InputComponentsTest, EnabledButtonRunsOnceDisabledOneNeverAndShowsItsDisabledColour) {
  // Each button adds a different amount, 1, 10 or 100, so the one total tells which action ran.
  // After the two inputs to the enabled button it must stay at 2; a single run of the grey one
  // would make it 12.
  int taps = 0;
  XButton* enabled = place(XButton::primary([&] { ++taps; }, "Ok"));
  QTest::mouseClick(enabled, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  // The space key presses a button just as a click does, so both ways are tried here and again on
  // the disabled buttons.
  enabled->setFocus();
  QTest::keyClick(enabled, Qt::Key_Space);
  EXPECT_EQ(taps, 2);

  // This one names no disabled colour and so shows the default grey, while the next one brings its
  // own.
  XButton* grey =
      place(XButton::deleteButton([&] { taps += 10; }, "Supprimer", {.enabled = false}));
  XButton* red = place(XButton::primaryFull([&] { taps += 100; }, "Payer",
                                            {.disableColor = QColor(Qt::red), .enabled = false}));
  for (XButton* b : {grey, red}) {
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::keyClick(b, Qt::Key_Space);
  }
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(grey->currentFill(), QColor(0x86, 0x87, 0x93));
  EXPECT_EQ(red->currentFill(), QColor(Qt::red));
  EXPECT_EQ(enabled->currentFill(), enabled->background());
}

TEST_F(InputComponentsTest, DeleteButtonDefaults) {
  std::unique_ptr<XButton> b(XButton::deleteButton(nullptr, "x"));
  // 70 % of 255 is 178.5, rounded up to an alpha of 179.
  EXPECT_EQ(b->background(), QColor(0xF4, 0x43, 0x36, 179));  // red at 70 %
  EXPECT_EQ(b->textColor(), QColor(0xFD, 0xFD, 0xFE));
  EXPECT_EQ(b->borderColor().alpha(), 0);
  EXPECT_EQ(b->fontSize(), 12);
  EXPECT_EQ(b->borderRadius(), Corners::all(8));
  EXPECT_TRUE(b->isEnabled());

  // A given height and width fix the size: minimum and maximum are the same, so a layout can
  // neither stretch nor shrink the button.
  std::unique_ptr<XButton> sized(XButton::primary(nullptr, "x", {.height = 35, .width = 120}));
  EXPECT_EQ(sized->minimumSize(), QSize(120, 35));
  EXPECT_EQ(sized->maximumSize(), QSize(120, 35));
}

TEST_F(InputComponentsTest, NumberFieldKeepsOnlyDigitsAndPoints) {
  struct Row {
    std::optional<KeyboardType> keyboard;
    QString typed;
    QString pasted;
    QString kept;
  };
  // The typed text goes in first and the pasted text follows at the cursor: "7" and then "a1 b2-"
  // keep 7, 1 and 2. Signs, commas, blanks and letters are dropped one by one, so "-3,5e2" leaves
  // 352. The number of points is not limited. The phone keyboard and no keyboard leave the text
  // alone.
  const Row rows[] = {
      {KeyboardType::number, "12a.5b", "", "12.5"},
      {KeyboardType::number, "", "1.2.3", "1.2.3"},
      {KeyboardType::number, "7", "a1 b2-", "712"},
      {KeyboardType::number, "-3,5e2", "", "352"},
      {KeyboardType::numberDecimal, "1 500", "", "1500"},
      {KeyboardType::numberDecimal, "12a50", "", "1250"},
      {KeyboardType::phone, "+228", "", "+228"},
      {std::nullopt, "abc", "", "abc"},
  };
  for (const Row& r : rows) {
    QString reported;
    XTextFieldText* field = place(XTextFieldText::borderGris(
        kInputInk, std::nullopt, "Prix", [&](const QString& t) { reported = t; }, kInputInk,
        {.keyboardType = r.keyboard}));
    QTest::keyClicks(field->lineEdit(), r.typed);
    // Both columns are optional. Typing an empty string sends no keys, and an empty paste is
    // skipped so that the clipboard's earlier content does not get in.
    if (!r.pasted.isEmpty()) {
      QApplication::clipboard()->setText(r.pasted);
      QTest::keySequence(field->lineEdit(), QKeySequence::Paste);
    }
    EXPECT_EQ(field->text(), r.kept) << r.typed.toStdString() << r.pasted.toStdString();
    // The change action saw only what the field keeps.
    EXPECT_EQ(reported, r.kept);
    delete field;
  }
}

// A line break pasted or put into a one-line field becomes a blank, in what
// it shows and in what its change action and controller get.
TEST_F(InputComponentsTest, AOneLineFieldHoldsOneLine) {
  struct Row {
    QString pasted;
    QString kept;
  };
  // Each break gives one blank, and "\r\n" counts as a single break. Blanks are neither merged nor
  // trimmed: two breaks leave two blanks, and a break at the end leaves one there. The fourth row
  // covers the Unicode separators, the next-line character and the vertical tab.
  const Row rows[] = {
      {QStringLiteral("Marie\nClaire Ndongo"), QStringLiteral("Marie Claire Ndongo")},
      {QStringLiteral("Marie\r\nClaire"), QStringLiteral("Marie Claire")},
      {QStringLiteral("Marie\rClaire\n"), QStringLiteral("Marie Claire ")},
      {QStringLiteral("a\u2028b\u2029c\u0085d\vf"), QStringLiteral("a b c d f")},
      {QStringLiteral("\n\n"), QStringLiteral("  ")},
  };
  for (const Row& r : rows) {
    QString reported;
    TextEditingController controller;
    XTextFieldText* field = place(XTextFieldText::full(
        &controller, "Nom", [&](const QString& t) { reported = t; }, kInputInk));
    QApplication::clipboard()->setText(r.pasted);
    QTest::keySequence(field->lineEdit(), QKeySequence::Paste);
    EXPECT_EQ(field->text(), r.kept) << r.pasted.toStdString();
    EXPECT_EQ(reported, r.kept) << r.pasted.toStdString();
    EXPECT_EQ(controller.text(), r.kept) << r.pasted.toStdString();
    // The field goes first, while the controller and the string its action writes to are still
    // alive.
    delete field;
  }
  // Put in by the editor's own insert, between typed letters.
  XTextFieldText* field = place(XTextFieldText::full(nullptr, "Nom", nullptr, kInputInk));
  QTest::keyClicks(field->lineEdit(), "ab");
  // Moves the cursor between a and b, so the break lands inside the text and not at its end.
  field->lineEdit()->cursorBackward(false);
  field->lineEdit()->insert(QStringLiteral("\n"));
  EXPECT_EQ(field->text(), "a b");
  // The cursor was at 1 and one character went in, so it must be at 2. Setting the cleaned text
  // anew could throw it to the end, at 3.
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);
}

TEST_F(InputComponentsTest, ControllerTextWinsOverInitialValueAndFollowsBothWays) {
  TextEditingController controller(QStringLiteral("from controller"));
  int changes = 0;
  XTextFieldText* field = place(XTextFieldText::borderGris(
      kInputInk, std::nullopt, "Nom", [&](const QString&) { ++changes; }, kInputInk,
      {.controllerField = &controller, .initialValue = "initial"}));
  EXPECT_EQ(field->text(), "from controller");

  // One typed character must reach both sides: the controller holds the new text and the change
  // action has run once.
  QTest::keyClicks(field->lineEdit(), "!");
  EXPECT_EQ(controller.text(), "from controller!");
  EXPECT_EQ(changes, 1);
  controller.setText(QStringLiteral("set by the form"));
  EXPECT_EQ(field->text(), "set by the form");
  EXPECT_EQ(changes, 1);  // only the user's edits run the change action

  // Without a controller the initial value does show. In the first field it was hidden by the
  // controller's text.
  XTextFieldText* plain =
      place(XTextFieldText::full(nullptr, "Note", nullptr, kInputInk, {.initialValue = "initial"}));
  EXPECT_EQ(plain->text(), "initial");
}

TEST_F(InputComponentsTest, OneVisibleLineUnlessToldOtherwise) {
  XTextFieldText* plain = place(XTextFieldText::full(nullptr, "Nom", nullptr, kInputInk));
  // A field has either a line edit or a text edit, and the other getter returns null. maxLines
  // decides: the default gives the line edit, and 4 below gives the text edit.
  ASSERT_NE(plain->lineEdit(), nullptr);
  EXPECT_EQ(plain->textEdit(), nullptr);
  EXPECT_FALSE(plain->isObscured());
  EXPECT_EQ(plain->fillColor(), QColor(0xF2, 0xF4, 0xF8));
  EXPECT_EQ(plain->borderColor(), QColor(0xE1, 0xE1, 0xE4));

  XTextFieldText* secret =
      place(XTextFieldText::full(nullptr, "Mot de passe", nullptr, kInputInk, {.obscureText = true}));
  EXPECT_TRUE(secret->isObscured());

  QString reported;
  XTextFieldText* notes = place(XTextFieldText::borderGris(kInputInk, std::nullopt, "Description",
                                                           [&](const QString& t) { reported = t; },
                                                           kInputInk, {.maxLines = 4}));
  ASSERT_NE(notes->textEdit(), nullptr);
  QTest::keyClicks(notes->textEdit(), "ligne");
  // In the field of several lines Return is part of the text, so the change action receives the
  // line break as well.
  QTest::keyClick(notes->textEdit(), Qt::Key_Return);
  QTest::keyClicks(notes->textEdit(), "deux");
  EXPECT_EQ(reported, "ligne\ndeux");
}

// An empty field at rest shows its label inside the box, also inside a
// panel styled by a style sheet and at the narrow width of a side form.
TEST_F(InputComponentsTest, EmptyFieldShowsItsLabelAtRest) {
  const struct {
    bool styledPanel;
    int width;
    // Three lines switch the field to its text edit, so the label is checked in both kinds of
    // editor.
    int maxLines;
  } cases[] = {{false, 400, 1}, {true, 400, 1}, {true, 145, 1}, {true, 145, 3}};
  for (const auto& c : cases) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("pane"));
    // The selector names the panel alone, so the background is not set on the field inside it. The
    // sheet still applies to the whole subtree, and that is the situation under test.
    if (c.styledPanel) panel->setStyleSheet(QStringLiteral("#pane{background:#FDFDFE;}"));
    auto* column = new QVBoxLayout(panel);
    XTextFieldText* field = XTextFieldText::borderGris(QColor(0xE1, 0xE1, 0xE4), Qt::white,
                                                       "Nom du service", nullptr, kInputInk,
                                                       {.maxLines = c.maxLines});
    column->addWidget(field);
    panel->setFixedWidth(c.width);
    place(panel);
    test::settle();
    // Takes whichever editor the field has. The casts give both branches of the conditional one
    // common type.
    QWidget* editor = field->lineEdit() ? static_cast<QWidget*>(field->lineEdit())
                                        : static_cast<QWidget*>(field->textEdit());
    // At rest means without focus and without text. The next check makes sure the label has not
    // floated up, since the pixel count looks inside the editor only.
    editor->clearFocus();
    ASSERT_FALSE(field->labelFloating());
    const QImage shot = field->grab().toImage();
    // The picture is of the whole field, so the editor's corner is mapped into the field's
    // coordinates before its pixels are read.
    const QRect area(editor->mapTo(field, QPoint(0, 0)), editor->size());
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        // Counts dark pixels, because a label can be set and still not be painted. The light
        // border colour has a grey value of 225 and the panel's background is lighter still, so
        // neither counts as ink at the limit of 200.
        if (qGray(shot.pixel(x, y)) < 200) ++inked;
      }
    }
    EXPECT_GT(inked, 20) << "styled " << c.styledPanel << ", width " << c.width << ", lines "
                         << c.maxLines;
    delete panel;
  }
}

TEST_F(InputComponentsTest, FormValidationShowsTheValidatorsTextUnderTheField) {
  auto* form = place(new QWidget(), QSize(400, 300));
  auto required = [](const QString& t) -> std::optional<QString> {
    // Trimming makes a text of blanks count as empty too.
    if (t.trimmed().isEmpty()) return QStringLiteral("Champ obligatoire");
    return std::nullopt;
  };
  XTextFieldText* name =
      XTextFieldText::full(nullptr, "Nom", nullptr, kInputInk, {.validator = required});
  XTextFieldText* free = XTextFieldText::full(nullptr, "Note", nullptr, kInputInk);
  // validateAll gets only the form, so the fields must be its children before the call.
  name->setParent(form);
  free->setParent(form);

  // One failing field makes the whole result false. The field without a validator passes and shows
  // no error.
  EXPECT_FALSE(XTextFieldText::validateAll(form));
  EXPECT_EQ(name->errorText(), "Champ obligatoire");
  EXPECT_EQ(free->errorText(), "");

  QTest::keyClicks(name->lineEdit(), "Awa");
  // The second run must also clear the message that the first one left under the field.
  EXPECT_TRUE(XTextFieldText::validateAll(form));
  EXPECT_EQ(name->errorText(), "");
}

TEST_F(InputComponentsTest, DropDownShowsTheChoiceAtOnceAndReportsOnlyPresentValues) {
  std::vector<int> reported;
  // The middle entry has a text but no value, to tell choosing an entry apart from reporting one.
  std::vector<DropDownItem<int>> items{DropDownItem<int>::text(1, "Un"),
                                       DropDownItem<int>::text(std::nullopt, "Aucun"),
                                       DropDownItem<int>::text(2, "Deux")};
  auto* field = place(new XDropDownSimple<int>(items, 2, [&](int v) { reported.push_back(v); }),
                      QSize(200, 40));
  auto shown = [&] {
    // If the control shown is not a label, the result is an empty string, and the comparison fails
    // instead of reading through a null pointer.
    auto* label = qobject_cast<QLabel*>(field->chosenControl());
    return label ? label->text() : QString();
  };
  EXPECT_EQ(shown(), "Deux");

  // Does what a user does: a click opens the list, and a click on a row picks it and closes the
  // list, after which popupList() is null again. visualItemRect is in the viewport's coordinates,
  // so the viewport gets the click.
  auto clickEntry = [&](int row) {
    QTest::mouseClick(field, Qt::LeftButton);
    QListWidget* list = field->popupList();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(field->popupList(), nullptr);
  };
  // The entry without a value changes the text shown but calls nothing, as the action takes an
  // int. The empty list also shows that the starting value 2 was not reported.
  clickEntry(1);
  EXPECT_EQ(shown(), "Aucun");
  EXPECT_TRUE(reported.empty());
  clickEntry(0);
  EXPECT_EQ(shown(), "Un");
  EXPECT_EQ(reported, std::vector<int>{1});
  EXPECT_EQ(field->value(), 1);

  // A value that no entry holds shows nothing chosen.
  auto* none = place(new XDropDownSimple<int>(items, 7, nullptr));
  EXPECT_EQ(none->currentIndex(), -1);

  auto* flat = place(new XDropDownSimple1<int>(items, 1, nullptr));
  EXPECT_EQ(flat->look(), XDropDownBase::Look::flat);
  EXPECT_EQ(flat->chosenControl()->font().pixelSize(), 13);
}

TEST_F(InputComponentsTest, SearchFieldHintTypingAndMagnifier) {
  std::vector<QString> changes;
  int searches = 0;
  auto* search = place(new XTextSearch([&](const QString& t) { changes.push_back(t); },
                                       [&] { ++searches; }, "RECHERCHER un CLIENT"),
                       QSize(400, 70));
  EXPECT_EQ(search->hint(), "Rechercher un client");
  QTest::keyClicks(search->lineEdit(), "Ama");
  // Each key reports the whole text so far, not just the new letter. Typing must not start a
  // search: the count is 1 only after the click on the magnifier.
  EXPECT_EQ(changes, (std::vector<QString>{"A", "Am", "Ama"}));
  QTest::mouseClick(search->searchButton(), Qt::LeftButton);
  EXPECT_EQ(searches, 1);
}

TEST_F(InputComponentsTest, SearchFieldTakesTheFocusOnDesktopsOnly) {
  for (PlatformKind kind : {PlatformKind::desktop, PlatformKind::phone}) {
    ScopedPlatformKind platform(kind);
    QWidget screen;
    auto* other = new QLineEdit(&screen);
    // Another field asks for the focus first, so on phones the test can see that the search field
    // leaves it there.
    other->setFocus();
    auto* search = new XTextSearch(nullptr, nullptr, "Rechercher", 12, nullptr, &screen);
    screen.show();
    // focusWidget() on the screen gives the child that last asked for the focus, even if the
    // window is not active, so activate() is not needed here.
    const bool focused = screen.focusWidget() == search->lineEdit();
    EXPECT_EQ(focused, kind == PlatformKind::desktop);
  }
}

TEST_F(InputComponentsTest, TypeAheadShowsItsListAsGivenWithoutMatching) {
  activate();
  std::vector<std::string> options;
  bool failing = false;
  std::vector<std::string> picked;
  auto* field =
      place(new XAutoCompleteTextFormField<std::string>(
                [&] {
                  if (failing) throw std::runtime_error("no list");
                  return options;
                },
                [](const std::string& s) { return new QLabel(QString::fromStdString(s)); },
                [&](const std::string& s) { picked.push_back(s); }, nullptr, {.label = "Page"}),
            QSize(300, 60));
  field->lineEdit()->setFocus();
  QTest::keyClicks(field->lineEdit(), "xyz");
  ASSERT_TRUE(field->isSuggestionBoxOpen());
  // The box has three states: an empty list gives this message, a filled list gives no message and
  // shows its rows, and a list function that throws gives "Liste vide".
  EXPECT_EQ(field->boxMessage(), QString::fromUtf8("Aucune suggestion trouvée"));

  options = {"Clients", "Factures", "Notes"};
  QTest::keyClicks(field->lineEdit(), "q");  // matches none of them: all three show
  EXPECT_EQ(field->boxMessage(), "");
  EXPECT_EQ(field->suggestionList()->count(), 3);

  QListWidget* list = field->suggestionList();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  // Row 1 is the second option. Picking it passes on the option itself and closes the box.
  EXPECT_EQ(picked, std::vector<std::string>{"Factures"});
  EXPECT_FALSE(field->isSuggestionBoxOpen());

  failing = true;
  QTest::keyClicks(field->lineEdit(), "a");
  EXPECT_EQ(field->boxMessage(), "Liste vide");

  // The box lies in the window; it goes with the field.
  delete field;
  test::settle();
  EXPECT_EQ(window->findChild<QWidget*>("suggestionBox"), nullptr);
}

TEST_F(InputComponentsTest, TypeAheadReadsTheListAfterTheChangeActionFiltersIt) {
  activate();
  const std::vector<QString> pages{"Clients", "Factures", "Fournisseurs", "Notes"};
  std::vector<QString> shown = pages;
  auto* field =
      place(new XAutoCompleteTextFormField<QString>(
                [&] { return shown; }, [](const QString& s) { return new QLabel(s); }, nullptr,
                [&](const QString& typed) {
                  // The field must run this before it reads the list. In the other order the
                  // letter F would still show all four pages instead of Factures and Fournisseurs.
                  shown.clear();
                  for (const QString& p : pages) {
                    if (p.contains(typed, Qt::CaseInsensitive)) shown.push_back(p);
                  }
                }),
            QSize(300, 60));
  field->lineEdit()->setFocus();
  QTest::keyClicks(field->lineEdit(), "F");
  EXPECT_EQ(field->suggestionList()->count(), 2);
  // Two presses end on the second and last row while the typing focus stays in the line edit,
  // which gets both keys.
  QTest::keyClick(field->lineEdit(), Qt::Key_Down);
  QTest::keyClick(field->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(field->suggestionList()->currentRow(), 1);
  // Leaving the field closes the box even though nothing was picked.
  field->lineEdit()->clearFocus();
  EXPECT_FALSE(field->isSuggestionBoxOpen());
}

TEST_F(InputComponentsTest, ReusablePrimaryButton) {
  int taps = 0;
  auto* button = place(new ReusablePrimaryButton("Home", [&] { ++taps; }));
  EXPECT_EQ(button->label(), "HOME");
  // The width follows the window, at half of it, while the height is fixed at 40.
  EXPECT_EQ(button->sizeHint(), QSize(window->width() / 2, 40));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace zelvora
