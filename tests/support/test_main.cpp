#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/process_backend.h"

namespace {

// Whatever a test leaves running ends before the next test starts.
class EachTestAlone final : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { zelvora::test::endTest(); }
};

}  // namespace

int main(int argc, char** argv) {
  // Widget tests need no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The desktop's scan server would listen on this machine's network address;
  // the tests that want it turn it on, on a loopback address.
  setenv("ZELVORA_SCAN_LINK", "off", 0);
  // The phone layout's notifications would reach the desktop's own session
  // bus; the tests that post them start a private bus of their own.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  // The process-wide HTTP clients talk to this process's own backend from the start.
  zelvora::test::processBackend();
  testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone);
  return RUN_ALL_TESTS();
}

// The leak checker of sanitizer builds leaves out what the libraries we use keep or lose
// (listed with the reasons in support/lsan.supp) and reports only what is ours.
extern "C" const char* __lsan_default_options() {
  return "suppressions='" ZELVORA_LSAN_SUPPRESSIONS "'";
}
