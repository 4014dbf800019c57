// The shell reads the shared session instances through SessionView.
#include "infrastructure/session/session_state_view.h"

#include <gtest/gtest.h>

#include "core/service_locator.h"

namespace zelvora {
namespace {

TEST(SessionStateViewTest, ReadsTheSharedInstancesAsTheyChange) {
  ServiceLocator::instance().clear();
  ServiceLocator::instance().put<SessionView>(std::make_shared<SessionStateView>());
  const SessionView& view = SessionView::current();
  EXPECT_FALSE(view.hasUser());
  EXPECT_FALSE(view.hasStructure());

  const auto session = SessionState::shared();
  session->currentUser->currentAddress = "Rue 12";
  session->updateUsersSessionInfo(UserAccount{.id = 1,
                                              .role = UserRole::GERANT,
                                              .color = "ff00aa11",
                                              .password = "secret",
                                              .accessToken = "token-a",
                                              .refreshToken = "token-r",
                                              .currentAddress = "elsewhere"});
  session->updateSessionStructureInfo(Structure{.id = 10, .currencyCode = "XAF"});
  EXPECT_TRUE(view.hasUser());
  EXPECT_TRUE(view.hasStructure());
  EXPECT_EQ(view.userRole(), UserRole::GERANT);
  EXPECT_EQ(view.userColor(), "ff00aa11");
  EXPECT_EQ(view.currencyCode(), "XAF");
  EXPECT_EQ(session->currentUser->currentAddress, "Rue 12");
  for (const char* secret : {"secret", "token-a", "token-r"}) {
    EXPECT_EQ(view.userText().find(secret), std::string::npos) << secret;
  }

  // A newer copy without an id: the user counts as not set.
  session->updateUsersSessionInfo(UserAccount{.role = UserRole::EMPLOYER});
  EXPECT_FALSE(view.hasUser());
  ServiceLocator::instance().clear();
}

}  // namespace
}  // namespace zelvora
