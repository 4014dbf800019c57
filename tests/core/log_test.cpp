#include "core/log.h"

#include <gtest/gtest.h>

namespace zelvora {
namespace {

// What reaches the console for text from outside: controls of every range,
// bytes that are not UTF-8, and the characters that reorder or break lines
// come out escaped; other text, in any script, stays as it is.
TEST(ConsoleSafe, EscapesWhatWouldDriveTheTerminal) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {"\x1b[31m\x7f", "\\x1b[31m\\x7f"},
      {"\xc2\x9b" "31m \xc2\x85", "\\u009b31m \\u0085"},             // C1 controls as UTF-8
      {"\x9b" "31m \x85 \xff", "\\x9b31m \\x85 \\xff"},               // raw 8-bit bytes
      {"\xe2\x80\xae" "cba", "\\u202ecba"},                          // right-to-left override
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},           // line, paragraph separators
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},  // direction marks
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},               // isolates
      {"\xe0\x80\xaf \xed\xa0\x80 \xe2\x80", "\\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xe2\\x80"},
      {"Café € 日本 \xf0\x9f\x93\xa6 نص \\x", "Café € 日本 \xf0\x9f\x93\xa6 نص \\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(consoleSafe(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zelvora
