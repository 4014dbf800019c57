#pragma once

#include "platform/urls/url_opener.h"

namespace zelvora {

// Opens links through QDesktopServices. The desktop cannot tell beforehand
// whether a scheme has a handler, so canOpen only refuses what is not a URL;
// open reports the system's answer.
class DesktopUrlOpener final : public UrlOpener {
 public:
  bool canOpen(const QUrl& url) override;
  bool open(const QUrl& url) override;
};

}  // namespace zelvora
