/*
 * Feeds a user account to a ContactChip, with an empty string for a missing phone and nullopt for
 * the e-mail.
 */
#pragma once

#include "domain/models/user_account.h"
#include "presentation/core/components/menu_client.h"

namespace zelvora {

// A collaborator's `phone` with the contact pop-over (call, WhatsApp).
class MenuUserAccount : public ContactChip {
  Q_OBJECT

 public:
  MenuUserAccount(const UserAccount& account, std::optional<QColor> chipColor, bool textOnly,
                  QWidget* parent = nullptr)
      : ContactChip(QString::fromStdString(account.phone.value_or("")), std::nullopt, chipColor,
                    textOnly, parent) {
    // Replaces the name that the ContactChip constructor has set.
    setObjectName(QStringLiteral("MenuUserAccount"));
  }
};

}  // namespace zelvora
