/*
 * Checks the random text helpers by their observable properties, since the drawn values themselves
 * cannot be predicted: length, alphabet, rough frequencies, the form of a version 4 UUID, and the
 * absence of repeats.
 */
#include "core/random_string.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace zelvora {
namespace {

TEST(RandomString, LengthAndAlphabet) {
  struct Case {
    int length;
    std::size_t expected;
  };
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{6, 6}, Case{10, 10}, Case{40, 40},
                       Case{1000, 1000}}) {
    const std::string s = getRandomString(c.length);
    EXPECT_EQ(s.size(), c.expected) << c.length;
    for (char ch : s) EXPECT_NE(kRandomStringAlphabet.find(ch), std::string_view::npos) << ch;
  }
}

TEST(RandomString, DrawsEveryPositionAndDiffersBetweenCalls) {
  // 92000 draws: each letter about 1000 times, each digit about 4000 times.
  const std::string s = getRandomString(92000);
  std::map<char, int> counts;
  for (char ch : s) ++counts[ch];
  // 26 capitals, 26 small letters and 10 digits make 62 characters.
  EXPECT_EQ(counts.size(), 62u);
  // About 4000 against twice 1000: the bounds sit far from the expected counts, so chance alone
  // practically never fails the test.
  EXPECT_GT(counts['7'], 2 * counts['Q']);
  EXPECT_GT(counts['a'], 700);
  EXPECT_NE(getRandomString(40), getRandomString(40));
}

TEST(RandomString, UidIsVersion4) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string uid = getUidString();
    EXPECT_TRUE(std::regex_match(uid, form)) << uid;
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace zelvora
