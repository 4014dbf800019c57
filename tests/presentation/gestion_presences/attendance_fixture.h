#pragma once

// The ground of the attendance tests: the frame tests' ground with the user
// accounts over the fixture's own HTTP client. The process-wide clients keep
// the address they are first made with, and suites that run later set their own.
#include <memory>

#include "domain/providers/user_account_repository_impl.h"
#include "presentation/main/menu_fixture.h"

namespace zelvora::test {

class AttendanceFixture : public MenuFixture {
 protected:
  void putRepositories() override {
    ServiceLocator::instance().put<UserAccountRepository>(
        std::make_shared<UserAccountRepositoryImpl>(client, prefs, client));
  }
};

}  // namespace zelvora::test
