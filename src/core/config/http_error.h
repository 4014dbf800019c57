#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/config/http_reply.h"

namespace zelvora {

// Why a request failed.
enum class HttpErrorKind {
  kStatus,            // the backend answered with a status outside 200-299; the reply travels along
  kConnectTimeout,    // no connection within the connect time-out
  kSendTimeout,       // the request body stalled longer than the send time-out
  kReceiveTimeout,    // the reply stalled longer than the receive time-out
  kRequestTimeout,    // the whole request took longer than the request time-out
  kConnectionFailed,  // refused, unknown host, unreachable network
  kConnectionLost,    // the connection closed before the reply was complete
  kRedirectRefused,   // a redirect to another origin, or too many redirects
  kReplyTooLarge,     // the reply body is above the size cap
  kUnreadableReply,   // a 2xx reply that declares JSON but holds none; the reply travels along
  kCancelled,         // the request was aborted before it finished
  kNetwork,           // any other transport failure
};

// The failure of a request: the reply when there is one, and always a short text of our own that
// holds no URL and no query, fit for a toast or a log line.
class HttpError : public std::runtime_error {
 public:
  HttpError(HttpErrorKind kind, std::string message, std::optional<HttpReply> reply = {});

  // An error for a reply with a status outside 200-299.
  static HttpError fromStatus(HttpReply reply);
  // Our own text for a kind of failure.
  static std::string textFor(HttpErrorKind kind, int status = 0);

  HttpErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // The reply, or nullptr. Copies of the error share it: a large body is held once.
  const HttpReply* reply() const { return reply_.get(); }
  // The reply's status, 0 when there is no reply.
  int status() const { return reply_ ? reply_->status : 0; }
  bool isTimeout() const;

 private:
  HttpErrorKind kind_;
  std::string message_;
  std::shared_ptr<const HttpReply> reply_;
};

}  // namespace zelvora
