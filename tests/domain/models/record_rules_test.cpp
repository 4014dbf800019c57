// The record conventions, shown on a test record that holds every kind of
// field and every departure flag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/record/record_ops.h"
#include "domain/models/client.h"
#include "domain/models/ennum/enumerations.h"
#include "support/tz.h"

namespace zelvora {
namespace {

using record::Opt;
using record::Ref;
using record::RefList;

// A minimal embedded record. It is an aggregate, which lets the tests write Part{2, "p"}.
// kClassName opens its text form, and fields() ties each key to a member.
struct Part {
  Opt<std::int64_t> id;
  Opt<std::string> label;

  static constexpr std::string_view kClassName = "Part";
  static constexpr auto fields() {
    using record::field;
    return record::FieldList{field("id", &Part::id), field("label", &Part::label)};
  }
};

// Opt members hold single values, Ref is a shared pointer to one embedded record, and the list
// types are shared pointers too. Copying a Sample therefore copies pointers, and both copies then
// see the same lists.
struct Sample {
  Opt<std::int64_t> id;
  Opt<double> amount;
  Opt<std::string> name;
  Opt<bool> active;
  Opt<DateTime> createAt;
  Opt<FactureStatus> status;
  Opt<UserRole> role;
  // Kept as an integer but read from a text of digits: "-12" and 12 are both accepted, "12a" is
  // not.
  Opt<std::int64_t> code;
  Ref<Part> part;
  RefList<Part> parts;
  RefList<Part> strictParts;
  record::TextList tags;
  record::IntList numbers;
  Opt<std::string> secret;
  Opt<std::string> localOnly;

  static constexpr std::string_view kClassName = "Sample";
  static constexpr auto fields() {
    using namespace record;
    // This order is the order of the keys in JSON and in the text form, so moving a line changes
    // the strings expected below. kRequired makes a missing or null role unreadable. kDigitText
    // refuses a null code and accepts digits in quotes. kNoNullElements rejects a null inside
    // strictParts, where parts turns it into an empty Part. kNoText | kNoMap keeps secret out of
    // the text and map forms, though toJson still writes it. kStoredOnly leaves localOnly out of
    // JSON, text, map form, equality and hash, and copyWith drops it.
    return record::FieldList{
        field("id", &Sample::id),
        field("amount", &Sample::amount),
        field("name", &Sample::name),
        field("active", &Sample::active),
        field("createAt", &Sample::createAt),
        field("status", &Sample::status),
        field("role", &Sample::role, kRequired),
        field("code", &Sample::code, kDigitText),
        field("part", &Sample::part),
        field("parts", &Sample::parts),
        field("strictParts", &Sample::strictParts, kNoNullElements),
        field("tags", &Sample::tags),
        field("numbers", &Sample::numbers),
        field("secret", &Sample::secret, kNoText | kNoMap),
        field("localOnly", &Sample::localOnly, kStoredOnly),
    };
  }
  // The copy test passes values for just these two members; a member outside the tuple, such as
  // tags, is carried over.
  static constexpr auto copyFields() { return std::tuple{&Sample::name, &Sample::amount}; }
};

// The smallest readable sample: the keys the sample requires.
Json minimal() { return Json{{"role", "MANAGER"}, {"code", "7"}}; }

// Dereferences the optional unchecked, so j must not be a JSON null; the test for null calls
// record::fromJson itself.
Sample read(Json j) { return *record::fromJson<Sample>(j); }

TEST(RecordJsonTest, ValueKindsAreChecked) {
  struct Case {
    const char* key;
    Json value;
    bool readable;
  };
  // Plain number fields take a value only if nothing is lost. 18446744073709551615 is 2^64 - 1 and
  // does not fit a signed 64-bit id. 9007199254740993 is 2^53 + 1, which a double would round to
  // 9007199254740992, so amount refuses it while 18 passes. A number written with a fraction part,
  // 5.0 or 1.0, is not taken as an integer even though it is whole. createAt accepts a text that
  // is no date, but neither a fraction nor a bool.
  const Case cases[] = {
      {"id", 5, true},
      {"id", 5.0, false},
      {"id", "5", false},
      {"id", 18446744073709551615ull, false},
      {"amount", 18.0, true},
      {"amount", 18, true},  // lossless widening of an integer
      {"amount", 9007199254740993ll, false},
      {"amount", "18.0", false},
      {"name", "x", true},
      {"name", 1, false},
      {"active", true, true},
      {"active", 1, false},
      {"createAt", "2024-03-05T09:07:00.000Z", true},
      {"createAt", "no date", true},
      {"createAt", 1709629620000, true},  // the milliseconds toJson writes
      {"createAt", 1.5, false},
      {"createAt", true, false},
      {"status", "PAYE", true},
      {"status", "", true},
      {"status", "paye", false},
      {"status", 1, false},
      {"role", nullptr, false},
      {"role", "", true},
      {"code", "-12", true},
      {"code", 12, true},  // as toJson writes it
      {"code", 1.0, false},
      {"code", "12a", false},
      {"code", nullptr, false},
      {"part", Json::object(), true},
      {"part", Json::array(), false},
      {"part", Json{{"id", "1"}}, false},  // unreadable inside the embedded object
      {"parts", Json::array({nullptr, Json::object()}), true},
      {"parts", Json::object(), false},
      {"parts", Json::array({1}), false},
      {"strictParts", Json::array({nullptr}), false},
      {"tags", Json::array({1, nullptr}), true},
      {"tags", "a", false},
      {"numbers", Json::array({1, 2}), true},
      {"numbers", Json::array({1, nullptr}), false},
      {"numbers", Json::array({1.0}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    // Each case starts from a fresh minimal object and sets one key, so a throw comes from that
    // value. For role and code the assignment replaces the valid value that minimal() supplied.
    Json j = minimal();
    j[c.key] = c.value;
    if (c.readable) {
      // This checks just that nothing is thrown; what some of the accepted values turn into is
      // covered by the tests that follow.
      EXPECT_NO_THROW(read(j));
    } else {
      EXPECT_THROW(read(j), record::RecordReadError);
    }
  }
}

TEST(RecordJsonTest, MissingKeysAndDefaults) {
  const Sample s = read(minimal());
  EXPECT_FALSE(s.id);
  EXPECT_EQ(s.status, FactureStatus::NON_PAYE);  // enumeration default
  EXPECT_EQ(s.role, UserRole::MANAGER);
  EXPECT_EQ(s.code, 7);
  EXPECT_FALSE(s.part);
  ASSERT_TRUE(s.parts && s.tags && s.numbers);  // missing lists read as new empty lists
  EXPECT_TRUE(s.parts->empty());
  // Each missing list gets an object of its own. Lists are shared by pointer, so one common empty
  // list would let a change to parts appear in strictParts.
  EXPECT_NE(s.parts, s.strictParts);
  EXPECT_FALSE(record::fromJson<Sample>(Json(nullptr)).has_value());
  EXPECT_THROW(record::fromJson<Sample>(Json::array()), record::RecordReadError);
  Json noRole = minimal();
  // code is still present and valid, so the throw comes from the missing role.
  noRole.erase("role");
  EXPECT_THROW(read(noRole), record::RecordReadError);
}

TEST(RecordJsonTest, ListsAndTextForms) {
  Json j = minimal();
  j["parts"] = Json::array({nullptr, {{"id", 3}}});
  // Tags of other kinds become text instead of failing. The kind of number stays visible: 5 gives
  // "5", 5.0 gives "5.0" and 1e21 gives "1e+21". A null becomes the word null, and strings inside
  // a nested list lose their quotes, so [1, "b"] turns into "[1, b]", which is no longer JSON.
  j["tags"] = Json::parse(R"(["a", 5, 5.0, true, false, null, [1, "b"], {"k": 1.5, "n": null}, 1e21])");
  j["localOnly"] = "ignored";
  const Sample s = read(j);
  ASSERT_EQ(s.parts->size(), 2u);
  EXPECT_FALSE((*s.parts)[0]->id);  // null element: every field empty
  EXPECT_EQ((*s.parts)[1]->id, 3);
  const std::vector<std::string> tags{"a", "5", "5.0", "true", "false", "null", "[1, b]",
                                      "{k: 1.5, n: null}", "1e+21"};
  EXPECT_EQ(*s.tags, tags);
  // The key was present in the JSON, yet the field stays empty: fromJson passes over a stored-only
  // key without an error.
  EXPECT_FALSE(s.localOnly);
}

TEST(RecordJsonTest, WritesEveryKeyInOrder) {
  test::ScopedTz tz("Europe/Paris");
  Sample s;
  s.amount = 10;
  // The value lies 999 microseconds past a full millisecond. toJson must cut them off and write
  // 1709629620000, where rounding would give 1709629620001.
  s.createAt = DateTime::fromMicrosecondsSinceEpoch(1709629620000999, false);
  s.status = FactureStatus::AVANCES;
  s.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>();
  s.numbers = std::make_shared<std::vector<std::int64_t>>(std::vector<std::int64_t>{1, 2});
  s.secret = "pw";
  s.localOnly = "here";
  const Json j = record::toJson(s);
  // Empty fields are written as null, not left out. An empty list and no list stay distinct: parts
  // gives [] and strictParts gives null. Writing does not enforce kRequired, so role goes out as
  // null and read() would refuse this object.
  EXPECT_EQ(j.dump(),
            R"({"id":null,"amount":10.0,"name":null,"active":null,"createAt":1709629620000,)"
            R"("status":"AVANCES","role":null,"code":null,"part":null,"parts":[],)"
            R"("strictParts":null,"tags":null,"numbers":[1,2],"secret":"pw"})");
  // JSON has no number for NaN or an infinity, so toJson throws. Writing null instead would
  // silently turn a bad amount into an empty one.
  s.amount = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(record::toJson(s), record::RecordWriteError);
  s.amount = -std::numeric_limits<double>::infinity();
  EXPECT_THROW(record::toJson(s), record::RecordWriteError);
}

TEST(RecordJsonTest, OwnJsonReadsBack) {
  // New York is five hours behind UTC on this date, so a mix-up of local and UTC time on the way
  // out or back would move the instant and fail the check.
  test::ScopedTz tz("America/New_York");
  Sample s = read(minimal());
  s.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  s.amount = 0.1;
  const Sample back = read(record::toJson(s));
  EXPECT_TRUE(back.createAt->isAtSameMomentAs(*s.createAt));
  EXPECT_EQ(back.amount, 0.1);
  EXPECT_EQ(back.role, UserRole::MANAGER);
}

// Two date fields that differ in one flag: a date that cannot be held leaves at empty, but makes
// the whole record unreadable through strictAt.
struct Dated {
  Opt<std::int64_t> id;
  Opt<DateTime> at;
  Opt<DateTime> strictAt;

  static constexpr std::string_view kClassName = "Dated";
  static constexpr auto fields() {
    using namespace record;
    return record::FieldList{field("id", &Dated::id), field("at", &Dated::at),
                      field("strictAt", &Dated::strictAt, kStrictDate)};
  }
};

// The stored form keeps the lowest integer for "none", and for an id "give
// one"; dates beyond 64-bit microseconds have no value either.
TEST(RecordJsonTest, ValuesTheStoredFormCannotHoldReadAsEmptyOrUnreadable) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* key;
    Json value;
    bool readable;
  };
  // Only the lowest value itself is special; one above it, -9223372036854775807, is accepted. An
  // id is refused although it is optional, both at the top level and inside part, and code is
  // refused as a number and as text.
  const Case cases[] = {
      {"id", kLowest, false},
      {"id", kLowest + 1, true},
      {"part", Json{{"id", kLowest}}, false},  // an embedded id too
      {"code", kLowest, false},                // required: empty is unreadable
      {"code", "-9223372036854775808", false},
      {"code", "-9223372036854775807", true},
      {"numbers", Json::array({kLowest}), true},  // list elements are stored as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    Json j = minimal();
    j[c.key] = c.value;
    if (c.readable) {
      EXPECT_NO_THROW(read(j));
    } else {
      EXPECT_THROW(read(j), record::RecordReadError);
    }
  }
  // An ordinary optional integer is treated more mildly: structureId reads as empty, and the rest
  // of the record is kept.
  const auto client = record::fromJson<Client>(Json{{"id", 4}, {"structureId", kLowest}});
  EXPECT_EQ(client->id, 4);
  EXPECT_FALSE(client->structureId);
  EXPECT_EQ((*read(Json{{"role", "MANAGER"}, {"code", "7"}, {"numbers", Json::array({kLowest})}}).numbers)[0],
            kLowest);

  // A signed 64-bit count of microseconds reaches about 292,000 years to either side of 1970, so
  // both of these years lie outside it, one past each end.
  const char* farAway[] = {"999999-01-01T00:00:00Z", "-999999-01-01T00:00:00Z"};
  for (const char* text : farAway) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(record::fromJson<Dated>(Json{{"at", text}})->at);
    EXPECT_THROW(record::fromJson<Dated>(Json{{"strictAt", text}}), record::RecordReadError);
  }
  // The largest count falls on 10 January 294247, so the first day of that year is just inside the
  // range and even the strict field takes it.
  EXPECT_TRUE(record::fromJson<Dated>(Json{{"strictAt", "294247-01-01T00:00:00Z"}})->strictAt);
}

TEST(RecordTextTest, MaskedTextFormHidesTheValuesOfTheKeysAlone) {
  Sample s;
  s.id = 1;
  s.name = "Awa";
  s.part = std::make_shared<Part>(Part{2, "p"});
  s.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>(
      std::vector<std::shared_ptr<Part>>{std::make_shared<Part>(Part{3, std::nullopt}), nullptr});
  // The keys are matched inside embedded records as well, so label is hidden in part and parts
  // although Sample has no such key.
  const std::string masked = record::toMaskedString(s, {"label", "name"});
  EXPECT_EQ(masked.rfind("Sample{ id: 1, amount: null, name: ****, active: null,", 0), 0u) << masked;
  // An empty value stays null under a masked key: the Part with id 3 has no label and shows null,
  // not stars.
  EXPECT_NE(masked.find("part: Part{ id: 2, label: ****,}, "
                        "parts: [Part{ id: 3, label: null,}, null],"),
            std::string::npos)
      << masked;
  EXPECT_EQ(masked.find("Awa"), std::string::npos);
  // Everything else as the plain text form has it.
  std::string plain = record::toString(s);
  // Builds the expected text from the plain one. Each find takes the first hit, and "label: p," is
  // the 9 characters replaced inside part. The mask is four stars for "Awa" and for "p" alike, so
  // it does not show how long a value is.
  plain.replace(plain.find("Awa"), 3, "****");
  plain.replace(plain.find("label: p,"), 9, "label: ****,");
  EXPECT_EQ(masked, plain);
}

TEST(RecordTextTest, TextForm) {
  test::ScopedTz tz("UTC");
  EXPECT_EQ(record::toString(Part{}), "Part{ id: null, label: null,}");
  Sample s;
  s.id = 1;
  s.amount = 10;
  s.name = "Awa";
  s.active = false;
  s.createAt = DateTime::utc(2024, 3, 5, 9, 7);
  s.status = FactureStatus::PAYE;
  s.part = std::make_shared<Part>(Part{2, "p"});
  s.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>(
      std::vector<std::shared_ptr<Part>>{std::make_shared<Part>(), nullptr});
  s.tags = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
  s.numbers = std::make_shared<std::vector<std::int64_t>>();
  s.secret = "pw";
  // The text form puts the type before an enumeration value, FactureStatus.PAYE, where JSON has
  // the bare name. A null list element prints as null, although reading one from JSON gives an
  // empty Part. secret is set but absent because of kNoText.
  EXPECT_EQ(record::toString(s),
            "Sample{ id: 1, amount: 10.0, name: Awa, active: false, "
            "createAt: 2024-03-05 09:07:00.000Z, status: FactureStatus.PAYE, role: null, "
            "code: null, part: Part{ id: 2, label: p,}, "
            "parts: [Part{ id: null, label: null,}, null], strictParts: null, tags: [a, b], "
            "numbers: [],}");
}

TEST(RecordEqualityTest, FieldsByValueListsByIdentity) {
  const auto list = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a"});
  Sample a;
  a.name = "x";
  a.tags = list;
  a.part = std::make_shared<Part>(Part{1, "p"});
  // The copy takes over the pointer to list, so tags compare equal until b is given a list of its
  // own below.
  Sample b = a;
  b.part = std::make_shared<Part>(Part{1, "p"});  // embedded objects by their own equality
  EXPECT_TRUE(a == b);
  EXPECT_EQ(record::hashCode(a), record::hashCode(b));

  // Comparing lists by identity has a consequence for callers: two reads of the same Sample JSON
  // give unequal records, because each read makes new lists, while a copy that shares the lists
  // stays equal.
  b.tags = std::make_shared<std::vector<std::string>>(*list);  // equal elements, other list
  EXPECT_FALSE(a == b);

  Sample c = a;
  c.createAt = DateTime::utc(2024, 1, 1);
  Sample d = a;
  d.createAt = c.createAt->toLocal();  // same instant, other zone flag
  EXPECT_FALSE(c == d);
  d.createAt = c.createAt;
  EXPECT_TRUE(c == d);

  Sample e = a;
  e.localOnly = "stored only";  // not part of equality or hash
  EXPECT_TRUE(a == e);
  EXPECT_EQ(record::hashCode(a), record::hashCode(e));
  Sample f = a;
  f.name.reset();  // an empty field equals only an empty field
  EXPECT_FALSE(a == f);
}

// The stored hash must not depend on where a list lives: a record built again
// from the same content (a pull) hashes alike, so its stored bytes are equal.
TEST(RecordHashTest, ListsHashByTheirElementsInOrder) {
  using Parts = std::vector<std::shared_ptr<Part>>;
  // Makes new lists and parts on each call, so two results with the same content share no pointer
  // and an equal hash must come from the content.
  auto build = [](std::vector<std::string> tags, std::vector<std::int64_t> numbers,
                  std::vector<std::string> partNames) {
    Sample s;
    s.name = "x";
    s.tags = std::make_shared<std::vector<std::string>>(std::move(tags));
    s.numbers = std::make_shared<std::vector<std::int64_t>>(std::move(numbers));
    s.parts = std::make_shared<Parts>();
    // The counter lives in the loop header and is raised before use: {"p", "q"} gives Part{1, "p"}
    // and Part{2, "q"}.
    for (std::int64_t i = 0; const auto& n : partNames) {
      s.parts->push_back(std::make_shared<Part>(Part{++i, n}));
    }
    return s;
  };
  const Sample a = build({"a", "b"}, {1, 2}, {"p", "q"});
  // These two records hash alike but are not equal, since operator== compares the list pointers.
  // An equal hash must not be taken for equality.
  EXPECT_EQ(record::hashCode(a), record::hashCode(build({"a", "b"}, {1, 2}, {"p", "q"})));

  // Each record departs from a in a single list, by order, length or one element, so a failure
  // points to the list whose content the hash misses.
  const Sample others[] = {
      build({"b", "a"}, {1, 2}, {"p", "q"}),  // order counts
      build({"a"}, {1, 2}, {"p", "q"}),
      build({"a", "b"}, {2, 1}, {"p", "q"}),
      build({"a", "b"}, {1, 2}, {"p", "r"}),
      build({"a", "b"}, {1, 2}, {}),
  };
  for (const Sample& other : others) EXPECT_NE(record::hashCode(a), record::hashCode(other));
  Sample noParts = a;
  noParts.parts = nullptr;  // no list and an empty list differ too
  EXPECT_NE(record::hashCode(noParts), record::hashCode(build({"a", "b"}, {1, 2}, {})));
}

TEST(RecordCopyTest, CopyWithReplacesOnlyGivenValues) {
  Sample s;
  s.name = "a";
  s.amount = 1.5;
  s.tags = std::make_shared<std::vector<std::string>>();
  s.localOnly = "x";
  // Even without arguments the copy drops localOnly, the stored-only field.
  const Sample same = record::copyWith(s);
  EXPECT_FALSE(same.localOnly);
  s.localOnly.reset();
  EXPECT_TRUE(same == s);  // lists shared
  EXPECT_EQ(same.tags, s.tags);

  // An empty argument means "not given", so copyWith cannot clear a field; that takes a direct
  // reset() on the member, as done for localOnly above.
  const Sample renamed = record::copyWith(s, record::with<&Sample::name>("b"),
                                          record::with<&Sample::amount>(std::nullopt));
  EXPECT_EQ(renamed.name, "b");
  EXPECT_EQ(renamed.amount, 1.5);  // an empty argument keeps the value
  const Sample zero = record::copyWith(s, record::with<&Sample::amount>(0.0));
  EXPECT_EQ(zero.amount, 0.0);  // zero is a value
}

TEST(RecordMapTest, MapFormKeepsValuesAndSharesLists) {
  Sample s;
  s.id = 4;
  s.status = FactureStatus::PAYE;
  s.parts = std::make_shared<std::vector<std::shared_ptr<Part>>>();
  s.secret = "pw";
  const record::RecordMap map = record::toMap(s);
  // find returns a null pointer for a key the map does not have. An empty field is different: name
  // is in the map, but its std::any holds nothing.
  EXPECT_EQ(map.find("secret"), nullptr);
  EXPECT_EQ(map.find("localOnly"), nullptr);
  ASSERT_NE(map.find("status"), nullptr);
  // The map carries the typed value and not its JSON text, so the cast names the enumeration.
  EXPECT_EQ(std::any_cast<FactureStatus>(*map.find("status")), FactureStatus::PAYE);
  EXPECT_FALSE(map.find("name")->has_value());

  const Sample back = record::fromMap<Sample>(map);
  EXPECT_EQ(back.id, 4);
  EXPECT_EQ(back.parts, s.parts);
  EXPECT_FALSE(back.secret);
  // kRequired is a rule of JSON reading; the map form accepts an empty role without an error.
  EXPECT_FALSE(back.role);  // no default through the map form

  record::RecordMap wrong = map;
  wrong.set("id", std::any(std::string("4")));
  EXPECT_THROW(record::fromMap<Sample>(wrong), record::RecordMapError);
  // std::any keeps the exact type it was given and does not convert, so code that fills a map has
  // to store a std::int64_t.
  wrong.set("id", std::any(4));  // an int is not a 64-bit integer
  EXPECT_THROW(record::fromMap<Sample>(wrong), record::RecordMapError);
}

}  // namespace
}  // namespace zelvora
