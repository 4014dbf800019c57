#pragma once

#include <optional>
#include <string>

#include "infrastructure/session/session_view.h"

namespace zelvora {

// A session made of plain values: the empty session, tests, and a stand-in
// until the session records are wired in.
struct SessionValues : SessionView {
  bool structureSet = false;
  bool userSet = false;
  std::optional<UserRole> role;
  std::optional<std::string> color;
  std::optional<std::string> currency;
  std::optional<std::string> structName;
  std::optional<UserAccount> account;
  std::string userLine;
  std::string structureLine;

  bool hasStructure() const override { return structureSet; }
  bool hasUser() const override { return userSet; }
  std::optional<UserRole> userRole() const override { return role; }
  std::optional<std::string> userColor() const override { return color; }
  std::optional<std::string> currencyCode() const override { return currency; }
  std::optional<std::string> structureName() const override { return structName; }
  std::optional<UserAccount> currentUser() const override { return account; }
  std::string userText() const override { return userLine; }
  std::string structureText() const override { return structureLine; }
};

}  // namespace zelvora
