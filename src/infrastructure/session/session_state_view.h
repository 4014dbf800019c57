#pragma once

#include <memory>

#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "infrastructure/session/session_view.h"

namespace zelvora {

// The shell's view of the shared session instances, read at every call.
class SessionStateView final : public SessionView {
 public:
  explicit SessionStateView(std::shared_ptr<SessionState> state = SessionState::shared())
      : state_(std::move(state)) {}

  bool hasStructure() const override { return state_->currentStructure->id.has_value(); }
  bool hasUser() const override { return state_->currentUser->id.has_value(); }
  std::optional<UserRole> userRole() const override { return state_->currentUser->role; }
  std::optional<std::string> userColor() const override { return state_->currentUser->color; }
  std::optional<UserAccount> currentUser() const override {
    if (!hasUser()) return std::nullopt;
    return *state_->currentUser;
  }
  std::optional<std::string> currencyCode() const override {
    return state_->currentStructure->currencyCode;
  }
  std::optional<std::string> structureName() const override {
    return state_->currentStructure->name;
  }
  // Console text forms: the user's leaves the password and tokens out, and both
  // mask the account code.
  std::string userText() const override { return consoleText(*state_->currentUser); }
  std::string structureText() const override { return consoleText(*state_->currentStructure); }

 private:
  std::shared_ptr<SessionState> state_;
};

}  // namespace zelvora
