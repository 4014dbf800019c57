#pragma once

#include <QUrl>

namespace zelvora {

// Hands links (tel:, WhatsApp, map directions, files) to the system.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;

  // Whether the system has something to open `url` with, as far as it can tell.
  virtual bool canOpen(const QUrl& url) = 0;
  // Opens `url`; false when the system could not.
  virtual bool open(const QUrl& url) = 0;

  // The opener registered in the service locator, else the desktop one.
  static UrlOpener& current();
};

}  // namespace zelvora
