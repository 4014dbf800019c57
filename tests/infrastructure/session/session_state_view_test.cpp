// The shell reads the shared session instances through SessionView.
#include "infrastructure/session/session_state_view.h"

#include <gtest/gtest.h>

#include "core/service_locator.h"

namespace zelvora {
namespace {

// One view is registered before the session holds anything, and the same reference is read again
// after each update, so the checks pass only if the view looks at the live session instead of a
// copy taken when it was built.
TEST(SessionStateViewTest, ReadsTheSharedInstancesAsTheyChange) {
  ServiceLocator::instance().clear();
  ServiceLocator::instance().put<SessionView>(std::make_shared<SessionStateView>());
  const SessionView& view = SessionView::current();
  EXPECT_FALSE(view.hasUser());
  EXPECT_FALSE(view.hasStructure());

  const auto session = SessionState::shared();
  // Set before the update so that two addresses compete: the incoming account says "elsewhere",
  // and the check further down expects "Rue 12" to survive.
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
  // The account above carries all three values, so finding none of them shows that the text form
  // leaves them out.
  for (const char* secret : {"secret", "token-a", "token-r"}) {
    EXPECT_EQ(view.userText().find(secret), std::string::npos) << secret;
  }

  // A newer copy without an id: the user counts as not set.
  session->updateUsersSessionInfo(UserAccount{.role = UserRole::EMPLOYER});
  EXPECT_FALSE(view.hasUser());
  // Empties the locator again so that a later test in this process does not find this view
  // registered.
  ServiceLocator::instance().clear();
}

// Start-up, the back press and "Home" write these forms to the console.
TEST(SessionStateViewTest, ConsoleTextFormsMaskTheAccountCode) {
  const std::string code = "Acc0untC0de0f40Characters000000000000000";
  // A state of its own, not the shared one, keeps this test independent of what other tests leave
  // behind.
  auto state = std::make_shared<SessionState>();
  state->updateUsersSessionInfo(
      UserAccount{.id = 1, .apiObjetId = code, .phone = "690000000", .structureId = 10});
  // The measure carries the same code as its structure, so masking is also checked one level down,
  // inside the list.
  auto measure = std::make_shared<ModelMesureEmbedded>();
  measure->apiObjetId = code;
  measure->titre = "Tour de taille";
  state->updateSessionStructureInfo(Structure{
      .id = 10,
      .apiObjetId = code,
      .name = "Atelier",
      .modelMesures = std::make_shared<std::vector<std::shared_ptr<ModelMesureEmbedded>>>(
          std::vector<std::shared_ptr<ModelMesureEmbedded>>{measure})});
  const SessionStateView view(state);
  const std::string user = view.userText();
  const std::string structure = view.structureText();
  for (const std::string& text : {user, structure}) {
    EXPECT_EQ(text.find(code), std::string::npos) << text;
    // A code that is set must print as ****, since null would read as a missing one.
    EXPECT_EQ(text.find("apiObjetId: null"), std::string::npos) << text;
  }
  // With a start position of 0, rfind can match only at the very beginning, so a result of 0 means
  // the text starts with this prefix.
  EXPECT_EQ(user.rfind("UserAccount{ id: 1, apiObjetId: ****, phone: 690000000, structureId: 10,", 0),
            0u)
      << user;
  EXPECT_EQ(structure.rfind("Structure{ id: 10, apiObjetId: ****, email: null, name: Atelier,", 0), 0u)
      << structure;
  // The search for the bare code would also pass if the list were not printed at all; this proves
  // the measure is there and masked.
  EXPECT_NE(structure.find("ModelMesureEmbedded{ id: null, apiObjetId: ****,"), std::string::npos);
  EXPECT_NE(structure.find("titre: Tour de taille"), std::string::npos);
}

}  // namespace
}  // namespace zelvora
