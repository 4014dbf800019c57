#pragma once

#include <QString>
#include <QUrl>

namespace zelvora {

// The links handed to the system to call, to write or to find the way. Every
// part of a link is percent-encoded by QUrl, never pasted in as it stands.
class ContactLinks {
 public:
  // "tel:" and the number as the path ("tel:" alone for an empty number).
  static QUrl tel(const QString& number);
  // WhatsApp's send link with the query values "phone" (the number as it
  // stands) and "text".
  static QUrl whatsapp(const QString& phone, const QString& text);
  // "mailto:" and the address as the path; the query value "body" when
  // `body` is not empty. Nothing in the address adds a header or a recipient.
  static QUrl mail(const QString& address, const QString& body = {});
  // A public map service's directions link with "api" = 1 and "destination".
  static QUrl mapDirections(const QString& destination);
};

}  // namespace zelvora
