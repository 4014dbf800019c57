#include "core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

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

// Long lines are escaped a block at a time and a line may come in parts:
// what reaches the console is the same as for the whole line, also where a
// character or a broken sequence lies across a block's end or a part's.
TEST(ConsoleSafe, LongLinesAndLinesInPartsComeOutAsWhole) {
  const std::size_t block = std::size_t{1} << 16;
  const std::string a(block - 2, 'a');
  const std::string lines[] = {
      a + "\xe2\x82\xac\xe2\x82\xac" + "b",                 // euro signs across the end
      a + "x\xf0\x9f\x93\xa6" + "b",                         // a 4-byte character
      a + "\xe2\x80\xaey\n",                                  // an override right at the end
      a + "\xe2\x80" + "c\x80\x80\x80\x80\x80" + "d",        // a cut sequence, stray bytes
      std::string(3 * block + 7, 'z') + "\x1b",
  };
  for (const std::string& line : lines) {
    testing::internal::CaptureStdout();
    logLine(line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), consoleSafe(line) + "\n");

    testing::internal::CaptureStdout();
    logLineInParts([&line, block](const auto& write) {
      const std::string_view all(line);
      write(all.substr(0, 10));
      write(all.substr(10, block));  // up to the line's end
      write(all.substr(std::min(all.size(), 10 + block)));
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), consoleSafe(line) + "\n");
  }
}

}  // namespace
}  // namespace zelvora
