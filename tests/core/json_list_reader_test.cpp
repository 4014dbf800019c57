// Reading a reply list element by element gives what parsing it whole gives,
// and refuses what parsing refuses.
#include "core/json_list_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json_text.h"

namespace zelvora {
namespace {

struct ListRead {
  bool ok = false;
  bool isList = false;
  std::vector<Json> elements;
};

ListRead readList(std::string_view text) {
  ListRead r;
  r.ok = readJsonList(text, [&](Json&& e) { r.elements.push_back(std::move(e)); }, r.isList);
  return r;
}

// The JSON library's DOM parse of the whole text, discarded where it nests
// deeper than the reader reads.
Json wholeParse(const std::string& text) {
  Json out = Json::parse(text, nullptr, false);
  std::vector<std::pair<const Json*, int>> open{{&out, 0}};
  while (!open.empty() && !out.is_discarded()) {
    const auto [value, depth] = open.back();
    open.pop_back();
    if (!value->is_structured()) continue;
    if (depth + 1 > kMaxJsonDepth) return Json(Json::value_t::discarded);
    for (const Json& child : *value) open.emplace_back(&child, depth + 1);
  }
  return out;
}

// Both values and the kinds of every number in them are the same.
void expectSameKinds(const Json& a, const Json& b) {
  ASSERT_EQ(a.type(), b.type()) << a.dump() << " / " << b.dump();
  if (!a.is_structured()) return;
  ASSERT_EQ(a.size(), b.size());
  auto x = a.begin();
  for (auto y = b.begin(); y != b.end(); ++x, ++y) expectSameKinds(*x, *y);
}

std::string nestedList(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonListReader, ElementsAreThoseOfTheWholeParse) {
  const std::string lists[] = {
      "[]",
      R"([{"id":7,"nom":"Awa \u00e9","x":1.5e3,"b":true,"n":null,"u":18446744073709551615}])",
      // Nested lists and objects, keys out of order, a repeated key (last value, first place).
      R"( [ {"z":{"a":[1,[2,{"k":"v"}],{}],"b":[]},"a":1,"z2":[[]],"a":2}, 5, "t", null, [], {} ] )",
      "[" + nestedList(kMaxJsonDepth - 1) + "]",
      // Numbers of every kind the DOM parser makes, at the edges of each.
      "[0,-0,7,-7,9223372036854775807,-9223372036854775808,9223372036854775808,"
      "18446744073709551615,18446744073709551616,-9223372036854775809,0.1,-0.0,1e308,"
      "1.7976931348623157e308,-1e308,4.9e-324,1e-400,1E-1000000,0e1000000,2.5E+3,"
      "123456789012345678901234567890]",
      "\xEF\xBB\xBF[1]",  // a byte order mark
  };
  for (const std::string& text : lists) {
    SCOPED_TRACE(text.substr(0, 60));
    const ListRead r = readList(text);
    const Json whole = wholeParse(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.isList);
    ASSERT_EQ(r.elements.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(r.elements[i], whole[i]);
      EXPECT_EQ(r.elements[i].dump(), whole[i].dump()) << "the same key order";
      expectSameKinds(r.elements[i], whole[i]);
    }
  }
}

TEST(JsonListReader, RefusesWhatTheWholeParseDiscards) {
  struct Case {
    std::string text;
    bool ok;
    bool isList;
  };
  const Case cases[] = {
      {R"({"id":7})", true, false},
      {"7", true, false},
      {"\"[1]\"", true, false},
      {"[{\"id\":", false, true},
      {"[1,2]x", false, true},
      {"[1,2,]", false, true},
      {"", false, false},
      {"[\"\xC3\"]", false, true},  // not UTF-8
      {nestedList(kMaxJsonDepth + 1), false, true},
      {"{\"a\":" + nestedList(kMaxJsonDepth) + "}", false, false},
      {nestedList(100000), false, true},
      {"[1e309]", false, true},
      {"[1,{\"a\":[2,\"b\"", false, true},  // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const ListRead r = readList(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.ok, !wholeParse(c.text).is_discarded());
    EXPECT_EQ(r.isList, c.isList);
    if (!c.isList) {
      EXPECT_TRUE(r.elements.empty());
    }
    // Read through, nothing built: the same answer.
    bool isList = !c.isList;
    EXPECT_EQ(checkJsonList(c.text, isList), c.ok);
    EXPECT_EQ(isList, c.isList);
  }
}

// A record type of texts, an object list, a text list and an integer list,
// measured against small limits.
struct Measured {
  Measured() {
    item.keys = {{"n", JsonShape::Value::scalar}};
    item.storedSize = 20;
    item.builtSize = 200;
    item.index();
    record.keys = {{"id", JsonShape::Value::scalar},
                   {"name", JsonShape::Value::text},
                   {"items", JsonShape::Value::objectList, &item},
                   {"first", JsonShape::Value::object, &item},
                   {"urls", JsonShape::Value::textList},
                   {"ints", JsonShape::Value::integerList}};
    record.storedSize = 30;
    record.builtSize = 100;
    record.index();
    limits = JsonListLimits{&record, 10000, 200000};
  }
  struct Read {
    bool ok = false;
    std::vector<Json> elements;
    std::vector<std::string> refused;  // "<id or none> <why>"
  };
  Read read(const std::string& text) const {
    Read r;
    bool isList = false;
    r.ok = readJsonList(
        text, limits, [&](Json&& e, std::size_t) { r.elements.push_back(std::move(e)); },
        [&](std::optional<std::int64_t> id, JsonRefusal why) {
          r.refused.push_back((id ? std::to_string(*id) : std::string("none")) +
                              (why == JsonRefusal::storedForm ? " stored" : " memory"));
        },
        isList);
    return r;
  }
  JsonShape item;
  JsonShape record;
  JsonListLimits limits;
};

std::string repeated(const std::string& value, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + value;
  return out;
}

TEST(JsonListReader, MeasuredElementsKeepWhatTheRecordReaderTakes) {
  const Measured m;
  const Measured::Read r = m.read(
      R"([{"id":1,"junk":{"a":[1,2,{"b":3}]},"name":"x","items":[{"n":1,"z":[9]},null],)"
      R"("urls":["a",{"k":[1]},2],"ints":[4,5],"more":"y","name":"z"},7,{"first":{"n":2,"q":1}}])");
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.refused.empty());
  ASSERT_EQ(r.elements.size(), 3u);
  EXPECT_EQ(r.elements[0].dump(),
            R"({"id":1,"name":"z","items":[{"n":1},null],"urls":["a",{"k":[1]},2],"ints":[4,5]})");
  EXPECT_EQ(r.elements[1], 7);
  EXPECT_EQ(r.elements[2].dump(), R"({"first":{"n":2}})");
}

TEST(JsonListReader, AnElementPassingALimitIsDroppedAndTheOthersKept) {
  const Measured m;
  // Limits: stored 10,000 bytes (an item takes 23, a text element 3 and its
  // bytes), memory 200,000 (an item 296, a text element 128 and its bytes twice);
  // keys the reader does not take count for neither.
  const std::string ok = R"({"id":2,"items":[)" + repeated("{}", 300) + "]}";
  struct Case {
    std::string element;
    std::string refused;
  };
  const Case cases[] = {
      {R"({"id":5,"items":[)" + repeated("{}", 500) + "]}", "5 stored"},
      {R"({"items":[)" + repeated("null", 500) + R"(],"id":6,"name":"t"})", "6 stored"},
      {R"({"name":")" + std::string(10000, 'a') + R"(","id":7})", "7 stored"},
      {R"({"id":8,"urls":[)" + repeated("\"\"", 2000) + "]}", "8 memory"},
      {R"({"id":9,"ints":[)" + repeated("1", 1300) + "]}", "9 stored"},
      {R"({"first":{"n":1},"items":[)" + repeated("{\"z\":[[[1]]]}", 500) + "]}", "none stored"},
      {"\"" + std::string(210000, 'b') + "\"", "none memory"},
      {R"({"id":10,"urls":[{"k":")" + std::string(210000, 'c') + R"("}]})", "10 memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element.substr(0, 60));
    const Measured::Read r = m.read("[" + ok + "," + c.element + "," + ok + "]");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.refused, std::vector<std::string>{c.refused});
    ASSERT_EQ(r.elements.size(), 2u);
    EXPECT_EQ(r.elements[0], parseJson(ok));
    EXPECT_EQ(r.elements[1], parseJson(ok));
  }
  // A text that is not JSON fails the read, in a dropped element too.
  EXPECT_FALSE(m.read("[" + ok + "," + cases[0].element.substr(0, 2000)).ok);
  EXPECT_FALSE(m.read("[" + cases[0].element + ",]").ok);
}

// What the record reader could only fail on is held as an empty value of its
// kind, never built: a list where a record or an embedded object is due, an
// object where a list is, a list or object in a text, scalar or integer.
TEST(JsonListReader, ValuesTheRecordReaderCouldOnlyFailOnAreHeldEmpty) {
  const Measured m;
  const std::string big = "{" + [] {
    std::string keys;
    for (int i = 0; i < 5000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":[1]";
    return keys;
  }() + "}";
  struct Case {
    std::string element;
    std::string held;
  };
  const Case cases[] = {
      {"[" + repeated("{}", 30000) + "]", "[]"},
      {R"({"id":3,"name":)" + big + "}", R"({"id":3,"name":{}})"},
      {R"({"id":[)" + big + "]}", R"({"id":[]})"},
      {R"({"id":4,"items":)" + big + "}", R"({"id":4,"items":{}})"},
      {R"({"id":5,"first":[)" + big + "],\"items\":[[" + big + "]]}",
       R"({"id":5,"first":[],"items":[[]]})"},
      {R"({"id":6,"ints":[)" + big + ",[" + big + "],7]}", R"({"id":6,"ints":[{},[],7]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const Measured::Read r = m.read("[" + c.element + "]");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.refused.empty());
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_EQ(r.elements[0].dump(), c.held);
    Json one;
    ASSERT_EQ(readJsonValue(c.element, &m.limits, one), JsonRead::value);
    EXPECT_EQ(one.dump(), c.held);
  }
}

// One value alone: without limits it is what the whole parse gives; with a
// record's limits, one passing them ends the reading, and a text that is not
// JSON is unreadable.
TEST(JsonListReader, AValueAloneIsReadOrRefusedAsAListElementIs) {
  const std::string texts[] = {
      "7", "\"t\"", "null", "[]",
      R"({"z":{"a":[1,[2,{"k":"v"}],{}],"b":[]},"a":1,"z2":[[]],"a":2,"z":3})",
      nestedList(kMaxJsonDepth),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    Json out;
    ASSERT_EQ(readJsonValue(text, nullptr, out), JsonRead::value);
    const Json dom = Json::parse(text);
    EXPECT_EQ(out, dom);
    EXPECT_EQ(out.dump(), dom.dump()) << "the same key order";
    expectSameKinds(out, dom);
  }
  Json out;
  EXPECT_EQ(readJsonValue(nestedList(kMaxJsonDepth + 1), nullptr, out), JsonRead::unreadable);
  EXPECT_TRUE(out.is_discarded());
  EXPECT_EQ(readJsonValue("{\"a\":1", nullptr, out), JsonRead::unreadable);
  EXPECT_EQ(readJsonValue("", nullptr, out), JsonRead::unreadable);

  const Measured m;
  const std::string refused[] = {
      R"({"id":1,"name":")" + std::string(20000, 'a') + R"("})",
      R"({"id":2,"urls":[)" + repeated("\"\"", 2000) + "]}",
      // Refused at once: what follows is not read.
      R"({"id":3,"items":[)" + repeated("{}", 500) + "]} trailing",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(readJsonValue(text, &m.limits, out), JsonRead::refused);
    EXPECT_TRUE(out.is_null());
  }
  JsonListLimits memoryOnly;
  memoryOnly.maxMemory = 100000;
  EXPECT_EQ(readJsonValue("[" + repeated("{}", 2000) + "]", &memoryOnly, out), JsonRead::refused);
  EXPECT_EQ(readJsonValue("[" + repeated("{}", 200) + "]", &memoryOnly, out), JsonRead::value);
  EXPECT_EQ(out.size(), 200u);
}

// An object read untyped (a text list's element, or any value without a
// record type) keeps its keys in order, a repeated key in its first place
// with its last value, as the whole parse does, however many keys it has.
TEST(JsonListReader, UntypedObjectsOfManyKeysKeepTheWholeParsesOrder) {
  std::string object = "{";
  for (int i = 0; i < 8000; ++i) {
    object += (i ? ",\"" : "\"") + std::to_string(i % 6000) + "\":" + std::to_string(i);
  }
  object += "}";
  const Json dom = Json::parse(object);
  ASSERT_EQ(dom.size(), 6000u);
  Json out;
  ASSERT_EQ(readJsonValue(object, nullptr, out), JsonRead::value);
  EXPECT_EQ(out.dump(), dom.dump());

  Measured m;
  m.limits.maxMemory = std::size_t{64} << 20;
  const Measured::Read r = m.read(R"([{"id":1,"urls":[)" + object + "]}]");
  ASSERT_EQ(r.elements.size(), 1u);
  EXPECT_EQ(r.elements[0]["urls"][0].dump(), dom.dump());
}

// Texts of a MiB or more are looked at before they are read: one that is not
// needed (a key the type does not take, one that drops its element) is not
// built, yet the reading is what it would be, a malformed one failing it.
TEST(JsonListReader, LongTextsAreReadAsShortOnes) {
  const std::string mib(std::size_t{1} << 20, 'a');
  const std::string escaped = mib + R"(\"\\\/\b\f\n\r\t\u00e9\u20AC\ud83d\ude00é€😀)";
  const Measured m;
  struct Case {
    std::string element;
    std::string kept;     // the element read, empty when refused
    std::string refused;
  };
  const Case cases[] = {
      {R"({"id":1,"junk":")" + escaped + R"(","name":"x"})", R"({"id":1,"name":"x"})", ""},
      {R"({"id":2,")" + mib + R"(":")" + escaped + R"(","name":"y"})", R"({"id":2,"name":"y"})", ""},
      {R"({"id":3,"name":")" + escaped + R"("})", "", "3 stored"},
      {R"({"id":4,"urls":[")" + mib + R"("]})", "", "4 stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept + c.refused);
    const Measured::Read r = m.read("[" + c.element + "," + c.element + "]");
    ASSERT_TRUE(r.ok);
    if (c.refused.empty()) {
      ASSERT_EQ(r.elements.size(), 2u);
      EXPECT_EQ(r.elements[1].dump(), c.kept);
    } else {
      EXPECT_TRUE(r.elements.empty());
      EXPECT_EQ(r.refused, (std::vector<std::string>{c.refused, c.refused}));
    }
  }
  // Built whole where needed: without limits, and in a text list's object.
  // Escaped texts, one beginning with an escape.
  const std::string needed = R"({"id":5,"urls":[{")" + mib + R"(":")" + escaped + R"("},"\t)" +
                             escaped + R"("]})";
  Json all;
  ASSERT_EQ(readJsonValue("[" + needed + "]", nullptr, all), JsonRead::value);
  EXPECT_EQ(all, Json::parse("[" + needed + "]"));
  Measured roomy;
  roomy.limits.maxStored = roomy.limits.maxMemory = std::size_t{64} << 20;
  const Measured::Read r = roomy.read("[" + needed + "]");
  ASSERT_EQ(r.elements.size(), 1u);
  EXPECT_EQ(r.elements[0], all[0]);
  // A long text the reader would refuse fails the reading, skipped or not.
  const std::string bad[] = {mib + "\x01", mib + "\\x", mib + "\\ud800", mib + "\xC3\x28",
                             mib + "\xED\xA0\x80"};
  for (const std::string& text : bad) {
    EXPECT_FALSE(m.read(R"([{"id":6,"junk":")" + text + R"("}])").ok);
    EXPECT_EQ(readJsonValue(R"({"junk":")" + text + R"("})", &m.limits, all), JsonRead::unreadable);
  }
}

// What is read through (a key the type does not take, a value held empty,
// the rest of a dropped element) is passed over unbuilt, yet checked as the
// whole parse checks it: the reading fails exactly where that parse fails.
TEST(JsonListReader, WhatIsReadThroughIsCheckedAsTheWholeParseChecksIt) {
  const std::string values[] = {
      "[]", "{}", R"([1,-0,0.5e-3,2E+8,true,false,null,"t\u00e9",{"a":[{}]}])",
      R"( { "a" : [ 1 , { } ] , "b" : "" } )", "[1e307,9.9e307,0.000001e-400,-0]",
      nestedList(kMaxJsonDepth - 3), "123456789012345678901234567890",
      // Refused by the whole parse:
      "[1,]", "{\"a\"}", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[1e]", "[+1]", "[tru]",
      "[1 2]", "{1:2}", "[\"\\x\"]", "[\"\x01\"]", "[1e309]", "[1e99999999]",
      // Valid, where a scan beside the parser once gave up: large numbers and
      // long exponents, a text given a list.
      "[1e308,-1.7976931348623157e308,1e-1000000,0E+1000000,-0e-0000001]", "{\"name\":[[],{}]}",
      // Cut short, in a string, a number, a key, an escape.
      "[1e30", "[\"ab", "{\"a", "[\"\\u00", "[1.5,",
      std::string("[") + std::string(400, '9') + "]", nestedList(kMaxJsonDepth - 2), "[", "[}",
  };
  const Measured m;
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 60));
    // A key the type does not take; a text field given a list or object;
    // the rest of an element dropped for its stored form.
    const std::string elements[] = {
        R"({"id":1,"junk":)" + value + R"(,"name":"x"})",
        R"({"id":2,"name":[)" + value + "]}",
        R"({"id":3,"items":[)" + repeated("{}", 500) + "," + value + R"(],"name":"z"})",
    };
    for (const std::string& element : elements) {
      const std::string text = "[" + element + R"(,{"id":4}])";
      const bool whole = !wholeParse(text).is_discarded();
      const Measured::Read r = m.read(text);
      EXPECT_EQ(r.ok, whole) << element.substr(0, 80);
      bool isList = false;
      EXPECT_EQ(checkJsonList(text, isList), whole) << element.substr(0, 80);
      if (whole) {
        EXPECT_EQ(r.elements.back(), Json::parse(R"({"id":4})"));
      }
    }
  }
}

}  // namespace
}  // namespace zelvora
