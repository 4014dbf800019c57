/*
 * Checks form texts with short chains of tests that stop at the first failure. The contact rules
 * test for presence, then length, then shape; they share `isPhoneOrEmail` and differ only in their
 * messages.
 */
#include "presentation/core/components/contact_rules.h"

#include <QRegularExpression>

namespace zelvora::contact_rules {

bool isPhoneOrEmail(const QString& text) {
  // \d and \w stay ASCII: QRegularExpression leaves Unicode properties off.
  static const QRegularExpression re(QStringLiteral(R"(^(?:\d{5,}|\w+@\w+\.\w{2,3})$)"));
  return re.match(text).hasMatch();
}

std::optional<QString> phoneOrEmail(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("email or phone number is required");
  // The length test only picks the message, as no text this short fits the pattern: "123" is
  // reported as too short, "1234" as invalid.
  if (text.size() < 4) return QStringLiteral("email or phone number must be at least 4 digits long");
  if (!isPhoneOrEmail(text)) return QStringLiteral("invalid email or phone number");
  return std::nullopt;
}

std::optional<QString> fournisseurPhone(const QString& text) {
  if (text.isEmpty())
    return QStringLiteral("l'email ou le numero de telephone du fournisseur est requis");
  if (text.size() < 4) return QStringLiteral("il faut au moins 04 carractere");
  if (!isPhoneOrEmail(text)) return QStringLiteral("l'email ou le numero de telephone est invalide");
  return std::nullopt;
}

std::optional<QString> structureContact(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Le numero ou l'email de la structure est requis");
  if (text.size() < 4) return QStringLiteral("Il faut au moins 4 caracteres");
  if (!isPhoneOrEmail(text)) return QStringLiteral("Le numero ou l'email est invalide");
  return std::nullopt;
}

std::optional<QString> password(const QString& text, bool optional) {
  // The search is not anchored, so one listed character anywhere is enough. The hyphen stands last
  // in the class to be literal.
  static const QRegularExpression special(QStringLiteral(R"((?=.*?[#?!@$%^&*-]))"));
  if (text.isEmpty()) {
    if (optional) return std::nullopt;
    return QStringLiteral("password is required");
  }
  if (text.size() < 8) return QStringLiteral("password must be at least 8 digits long");
  if (!special.match(text).hasMatch())
    return QStringLiteral("passwords must have at least one special character");
  return std::nullopt;
}

// Spaces count as present here.
std::optional<QString> required(const QString& text, const QString& message) {
  if (text.isEmpty()) return message;
  return std::nullopt;
}

}  // namespace zelvora::contact_rules
