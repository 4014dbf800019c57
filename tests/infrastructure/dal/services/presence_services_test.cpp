// Attendance saves write the record to the console, without the account code.
#include "infrastructure/dal/services/presence_services.h"

#include <gtest/gtest.h>

#include "domain/providers/sync_fixture.h"

namespace zelvora {
namespace {

using test::kAccount;
using test::kStructureId;
using test::runTask;

class PresenceServicesTest : public test::SyncFixture {};

TEST_F(PresenceServicesTest, TheSavedRecordsLineMasksTheAccountCode) {
  PresenceServices services;
  Presence p{.apiObjetId = kAccount, .structureId = kStructureId, .userAccountId = 7,
             .heureCumuleDuJour = 4.5};
  ::testing::internal::CaptureStdout();
  const Presence saved = runTask(services.updateOrCreatePresenceForDay(7, p));
  // Waiting inside the capture means that output from work still running after the save is
  // searched for the account code too.
  waitIdle();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find(kAccount), std::string::npos) << out;
  // The id prints as null because p was given none. The account code becomes asterisks while its
  // field name and the neighbouring fields stay readable, with kStructureId written out as 10.
  EXPECT_NE(out.find("Presence{ id: null, apiObjetId: ****, structureId: 10, "), std::string::npos)
      << out;
  EXPECT_NE(out.find("heureCumuleDuJour: 4.5"), std::string::npos) << out;
  EXPECT_EQ(saved.heureCumuleDuJour, 4.5);
}

}  // namespace
}  // namespace zelvora
