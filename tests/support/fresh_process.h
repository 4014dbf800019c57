#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace zelvora::test {

// Runs `body` in a process of its own: this test program started again for the test alone.
// For what a process does once and keeps (the faces it registers, for one), so that the test
// sees it done from the start whatever ran before it. The child prints its own failures; any
// failure fails the test.
inline void inFreshProcess(const std::function<void()>& body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::fflush(stdout);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace zelvora::test
