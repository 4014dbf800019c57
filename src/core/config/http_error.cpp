/*
 * Builds the error thrown for a failed request and chooses its French text from the kind of
 * failure alone, apart from the status code. Nothing from the reply or the URL enters that text.
 */
#include "core/config/http_error.h"

#include <utility>

namespace zelvora {

// The base class is initialised before the members, so it copies message before message_ takes it
// by move.
HttpError::HttpError(HttpErrorKind kind, std::string message, std::optional<HttpReply> reply)
    : std::runtime_error(message),
      kind_(kind),
      message_(std::move(message)),
      reply_(reply ? std::make_shared<const HttpReply>(std::move(*reply)) : nullptr) {}

HttpError HttpError::fromStatus(HttpReply reply) {
  // Read before the call below, where reply is moved from and the order in which arguments are
  // evaluated is not fixed.
  const int status = reply.status;
  return HttpError(HttpErrorKind::kStatus, textFor(HttpErrorKind::kStatus, status),
                   std::move(reply));
}

std::string HttpError::textFor(HttpErrorKind kind, int status) {
  switch (kind) {
    case HttpErrorKind::kStatus:
      // A 503 gives "Erreur du serveur (code 503)"; the other kinds ignore status.
      return "Erreur du serveur (code " + std::to_string(status) + ")";
    case HttpErrorKind::kConnectTimeout:
    case HttpErrorKind::kSendTimeout:
    case HttpErrorKind::kReceiveTimeout:
    case HttpErrorKind::kRequestTimeout:
      return "Délai d'attente dépassé";
    case HttpErrorKind::kConnectionFailed:
      return "Connexion impossible au serveur";
    case HttpErrorKind::kConnectionLost:
      return "Connexion au serveur interrompue";
    case HttpErrorKind::kRedirectRefused:
      return "Redirection du serveur refusée";
    case HttpErrorKind::kReplyTooLarge:
      return "Réponse du serveur trop volumineuse";
    case HttpErrorKind::kUnreadableReply:
      return "Réponse du serveur illisible";
    case HttpErrorKind::kCancelled:
      return "Requête annulée";
    case HttpErrorKind::kNetwork:
      // Leaves the switch for the general text below, which also serves any value that is not an
      // enumerator.
      break;
  }
  return "Erreur de réseau";
}

bool HttpError::isTimeout() const {
  return kind_ == HttpErrorKind::kConnectTimeout || kind_ == HttpErrorKind::kSendTimeout ||
         kind_ == HttpErrorKind::kReceiveTimeout || kind_ == HttpErrorKind::kRequestTimeout;
}

}  // namespace zelvora
