#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace zelvora::test {

// Runs `body` in a process of its own: this test program started again for the test alone.
// For what a process does once and keeps (the faces it registers, for one), so that the test
// sees it done from the start whatever ran before it. The child's failures show in the
// parent's report (its error output); any failure fails the test.
inline void inFreshProcess(const std::function<void()>& body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::TestPartResultArray failures;
        {
          const testing::ScopedFakeTestPartResultReporter reporter(
              testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
              &failures);
          body();
        }
        for (int i = 0; i < failures.size(); ++i) {
          const testing::TestPartResult& r = failures.GetTestPartResult(i);
          std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?",
                       r.line_number(), r.message());
        }
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(failures.size() > 0 || testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace zelvora::test
