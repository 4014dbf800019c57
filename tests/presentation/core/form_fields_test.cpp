// The text fields the record forms declare as data (FormFields): what a typed
// text writes into each kind of member, the rules and their messages, and a
// record's values shown again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "presentation/core/components/form_fields.h"
#include "presentation/core/components/form_parts.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

// Checks both directions between a form's text fields and the record behind them. The fixture's
// build() declares one field per member and gives FormFields a function that returns the record
// and another that counts edits. type() sends keystrokes whose effect the tests read in the
// record, while validate() and fill() are called directly for the messages and for showing values
// again. The table tests that type call build() before each case, so no text, value or error
// carries over. The members are optional so that a text holding no number can be told from zero.
struct ProbeRecord {
  std::optional<std::string> name;
  std::optional<std::string> note;
  std::optional<std::string> secret;
  // Kept to the cent, and left without a value when the text is empty or reads as no number.
  std::optional<double> amount;
  // Unlike `amount`, becomes 0.0 when its text is emptied or is a lone point.
  std::optional<double> missing;
  // Keeps decimals beyond the cent, and a zero shows as an empty text.
  std::optional<double> price;
  std::optional<std::int64_t> count;
};

class FormFieldsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    build();
  }

  // A new form over a new record.
  void build() {
    // The fields are children of the form and go with it; on the first call the pointer is null
    // and delete does nothing.
    delete form;
    fields.clear();
    // Assigned in place, so the function given to `fields` still returns this same object. The
    // secret has a value on purpose, to show that it is never displayed, and the zero price shows
    // the empty text.
    record = {.name = "Ada",
              .note = "vu",
              .secret = "ancien#mot",
              .amount = 4.0,
              .missing = 1.5,
              .price = 0.0,
              .count = 2};
    // The window is the parent and deletes the last form built, so the fixture needs no teardown
    // for it.
    form = new QWidget(window.get());
    auto* column = new QVBoxLayout(form);
    fields.add(
        column,
        std::vector<FieldDef<ProbeRecord>>{
            {.key = "name",
             .label = QStringLiteral("Nom"),
             .member = &ProbeRecord::name,
             .validator = form_parts::required(QStringLiteral("Le nom est requis"))},
            {.key = "note",
             .label = QStringLiteral("Note"),
             .member = &ProbeRecord::note,
             .validator = form_parts::notBlank(QStringLiteral("La note est requise")),
             .look = FieldLook::grey,
             .checkAsTyped = true},
            {.key = "secret",
             .label = QStringLiteral("Mot de passe"),
             .member = &ProbeRecord::secret,
             .kind = FieldKind::secret},
            {.key = "amount",
             .label = QStringLiteral("Somme"),
             .member = &ProbeRecord::amount,
             .kind = FieldKind::amount,
             .validator = form_parts::notBlank(QStringLiteral("La somme est requise")),
             .look = FieldLook::grey},
            {.key = "missing",
             .label = QStringLiteral("Manquant"),
             .member = &ProbeRecord::missing,
             .kind = FieldKind::amountOrZero,
             .look = FieldLook::grey},
            {.key = "price",
             .label = QStringLiteral("Cout"),
             .member = &ProbeRecord::price,
             .kind = FieldKind::price,
             .look = FieldLook::greyOnWhite},
            {.key = "count",
             .label = QStringLiteral("Quantite"),
             .member = &ProbeRecord::count,
             .kind = FieldKind::whole}},
        [this]() -> ProbeRecord& { return record; }, [this] { ++edits; });
  }

  // Types `text` as a user would, the earlier text replaced.
  XTextFieldText* type(const char* key, const QString& text) {
    // `key` must be one that build() declares: field() gives null for an unknown key, and the next
    // line uses the pointer at once.
    XTextFieldText* f = fields.field(key);
    // Emptying the line counts as an edit by itself, which matters when `text` is empty and
    // keyClicks sends no key.
    f->lineEdit()->selectAll();
    f->lineEdit()->del();
    // Keys arrive one by one, so the field passes through each partial text: "1.2.3" is first "1",
    // "1." and "1.2", and the value read from "1.2" must not remain once the text stops being a
    // number.
    QTest::keyClicks(f->lineEdit(), text);
    return f;
  }

  ProbeRecord record;
  FormFields fields;
  QWidget* form = nullptr;
  // Not reset by build(), so a test compares it with a count taken just before typing.
  int edits = 0;
};

TEST_F(FormFieldsTest, BuildsEachFieldFromTheRecordUnderItsKey) {
  struct Case {
    const char* key;
    QString shown;
  };
  const Case cases[] = {
      {"name", QStringLiteral("Ada")},    {"note", QStringLiteral("vu")},
      {"secret", QString()},              {"amount", QStringLiteral("4.00")},
      {"missing", QStringLiteral("1.50")}, {"price", QString()},  // zero shows empty
      {"count", QStringLiteral("2")},
  };
  for (const Case& c : cases) {
    XTextFieldText* f = fields.field(c.key);
    ASSERT_NE(f, nullptr) << c.key;
    EXPECT_EQ(f->objectName(), QString::fromLatin1(c.key));
    EXPECT_EQ(f->text(), c.shown) << c.key;
    // add() was given only the layout, yet the fields must belong to the form for build() to
    // delete them with it.
    EXPECT_EQ(f->parentWidget(), form) << c.key;
  }
  EXPECT_TRUE(fields.field("secret")->isObscured());
  EXPECT_EQ(fields.field("absent"), nullptr);
}

TEST_F(FormFieldsTest, TypedTextsGoIntoTheirMembers) {
  struct Case {
    const char* key;
    // An emptied secret needs two steps: its field starts empty although the record holds a value,
    // so there must be a text to remove.
    QStringList typed;  // one after the other
    std::function<bool(const ProbeRecord&)> holds;
    const char* what;
  };
  // Texts that hold no number part the kinds: emptied, `amount` has no value and `missing` is 0.0.
  // Decimals part them too: 5000.005 becomes 5000.01 in `amount`, while `price` holds 447.1875
  // unchanged.
  const Case cases[] = {
      {"name", {QStringLiteral("  Bea ")}, [](const ProbeRecord& r) { return r.name == "  Bea "; },
       "a text is kept as typed"},
      {"secret", {QStringLiteral("n0uveau#mot")},
       [](const ProbeRecord& r) { return r.secret == "n0uveau#mot"; }, "a secret is written"},
      {"secret", {QStringLiteral("abc"), QString()},
       [](const ProbeRecord& r) { return !r.secret.has_value(); },
       "an emptied secret clears the member"},
      {"amount", {QStringLiteral("12.5")}, [](const ProbeRecord& r) { return r.amount == 12.5; },
       "an amount"},
      {"amount", {QStringLiteral("1 500")}, [](const ProbeRecord& r) { return r.amount == 1500.0; },
       "an amount read whole, the blank dropped"},
      {"amount", {QStringLiteral("12a50")}, [](const ProbeRecord& r) { return r.amount == 1250.0; },
       "a letter is dropped, not the digits after it"},
      {"amount", {QStringLiteral("12.5"), QString()},
       [](const ProbeRecord& r) { return !r.amount.has_value(); },
       "an emptied amount holds none, never the last number"},
      {"amount", {QStringLiteral("1.2.3")}, [](const ProbeRecord& r) { return !r.amount.has_value(); },
       "two points hold no amount, never 1.2"},
      {"missing", {QStringLiteral(".")}, [](const ProbeRecord& r) { return r.missing == 0.0; },
       "a lone point in an amount-or-zero is zero"},
      {"amount", {QStringLiteral("5000.005")}, [](const ProbeRecord& r) { return r.amount == 5000.01; },
       "an amount is kept to the cent"},
      {"price", {QStringLiteral("447.1875")}, [](const ProbeRecord& r) { return r.price == 447.1875; },
       "a price keeps its decimals"},
      {"missing", {QString()}, [](const ProbeRecord& r) { return r.missing == 0.0; },
       "an emptied amount-or-zero is zero"},
      {"price", {QStringLiteral("7.25")}, [](const ProbeRecord& r) { return r.price == 7.25; },
       "a price"},
      {"count", {QStringLiteral("30")}, [](const ProbeRecord& r) { return r.count == 30; },
       "a whole number"},
      {"count", {QStringLiteral("12.5")}, [](const ProbeRecord& r) { return !r.count.has_value(); },
       "a whole number with a point clears the member"},
  };
  for (const Case& c : cases) {
    build();
    // Taken after build(), so only the typing can raise the count checked below.
    const int before = edits;
    for (const QString& text : c.typed) type(c.key, text);
    EXPECT_TRUE(c.holds(record)) << c.what;
    EXPECT_GT(edits, before) << c.what;
  }
}

TEST_F(FormFieldsTest, RulesShowTheirMessagesAndBlockTheForm) {
  struct Case {
    const char* key;
    QString typed;
    QString error;  // empty: the rule passes
  };
  const Case cases[] = {
      {"name", QString(), QStringLiteral("Le nom est requis")},
      {"name", QStringLiteral("   "), QString()},  // blanks are a text for "required"
      {"note", QStringLiteral("   "), QStringLiteral("La note est requise")},
      {"note", QStringLiteral(" x "), QString()},
      // A number text that reads as no number fails with the rule's message
      // for a missing number, or the field's own.
      {"amount", QStringLiteral("1.2.3"), QStringLiteral("La somme est requise")},
      {"amount", QStringLiteral("."), QStringLiteral("La somme est requise")},
      {"amount", QStringLiteral("1 500"), QString()},
      {"missing", QStringLiteral("."), QString::fromUtf8(XTextFieldText::kNoNumber)},
      {"missing", QString(), QString()},
      {"count", QStringLiteral("12.5"), QString::fromUtf8(XTextFieldText::kNoNumber)},
      {"count", QStringLiteral("12"), QString()},
  };
  for (const Case& c : cases) {
    build();
    type(c.key, c.typed);
    // validate() covers the whole form, so a passing case also needs the starting values of the
    // untouched fields to pass, the empty price included.
    EXPECT_EQ(fields.validate(), c.error.isEmpty()) << c.key << " " << c.typed.toStdString();
    EXPECT_EQ(fields.field(c.key)->errorText(), c.error) << c.key << " " << c.typed.toStdString();
  }
}

TEST_F(FormFieldsTest, ARuleCheckedAsTypedShowsBeforeTheSave) {
  // The blank replaces "vu", and the message must be there without any call to validate().
  type("note", QStringLiteral(" "));
  EXPECT_EQ(fields.field("note")->errorText(), QStringLiteral("La note est requise"));
  // The amount's rule waits for the save.
  type("amount", QString());
  EXPECT_TRUE(fields.field("amount")->errorText().isEmpty());
  // The blank note, declared before the amount, fails here as well; the amount's message below
  // shows that validate() goes on past a failed field.
  EXPECT_FALSE(fields.validate());
  EXPECT_EQ(fields.field("amount")->errorText(), QStringLiteral("La somme est requise"));
}

TEST_F(FormFieldsTest, FillShowsTheRecordAgainAndEditsReadBack) {
  // Written straight into the record, these values reach the fields only through the fill() below.
  record.amount = 12.5;
  record.price = 3.0;
  record.count = 7;
  record.secret = "jamais#vu";
  fields.fill({"amount", "price", "count", "secret"});
  EXPECT_EQ(fields.field("amount")->text(), QStringLiteral("12.50"));
  EXPECT_EQ(fields.field("price")->text(), QStringLiteral("3.00"));
  EXPECT_EQ(fields.field("count")->text(), QStringLiteral("7"));
  // Even when fill() names the secret, its field stays empty.
  EXPECT_TRUE(fields.field("secret")->text().isEmpty());
  // Fields not named keep what they show.
  EXPECT_EQ(fields.field("missing")->text(), QStringLiteral("1.50"));

  // Typing after fill() must still reach the record, while the price, shown again but not typed
  // in, keeps its 3.0.
  type("amount", QStringLiteral("99"));
  type("count", QStringLiteral("8"));
  EXPECT_EQ(record.amount, 99.0);
  EXPECT_EQ(record.count, 8);
  EXPECT_EQ(record.price, 3.0);
}

}  // namespace
}  // namespace zelvora
