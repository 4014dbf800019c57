#pragma once

#include <QString>
#include <optional>

namespace zelvora {

// The rules of the contact forms: the message of the first rule a text
// fails, or nothing when it passes.
namespace contact_rules {

// "^(?:\d{5,}|\w+@\w+\.\w{2,3})$": five digits or more, or a short e-mail address.
bool isPhoneOrEmail(const QString& text);

// A client's or a collaborator's phone number or e-mail address.
std::optional<QString> phoneOrEmail(const QString& text);
// A supplier's phone number or e-mail address, with the supplier form's messages.
std::optional<QString> fournisseurPhone(const QString& text);
// A structure's phone number or e-mail address, with the structure form's messages.
std::optional<QString> structureContact(const QString& text);
// A password: present, 8 characters at least, one of # ? ! @ $ % ^ & * -.
// With `optional`, the empty text passes (an edit that keeps the password).
std::optional<QString> password(const QString& text, bool optional = false);
// Present, else `message`.
std::optional<QString> required(const QString& text, const QString& message);

}  // namespace contact_rules

}  // namespace zelvora
