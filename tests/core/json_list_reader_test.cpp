// Reading a reply list element by element gives what parsing it whole gives,
// and refuses what parsing refuses.
#include "core/json_list_reader.h"

#include <gtest/gtest.h>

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
  };
  for (const std::string& text : lists) {
    SCOPED_TRACE(text.substr(0, 60));
    const ListRead r = readList(text);
    const Json whole = parseJson(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.isList);
    ASSERT_EQ(r.elements.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_EQ(r.elements[i], whole[i]);
      EXPECT_EQ(r.elements[i].dump(), whole[i].dump()) << "the same key order";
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const ListRead r = readList(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.ok, !parseJson(c.text).is_discarded());
    EXPECT_EQ(r.isList, c.isList);
    if (!c.isList) {
      EXPECT_TRUE(r.elements.empty());
    }
  }
}

}  // namespace
}  // namespace zelvora
