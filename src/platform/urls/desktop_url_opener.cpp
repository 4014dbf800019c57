/*
 * Opens a link through the desktop only after checking that it is valid and has a scheme.
 */
#include "platform/urls/desktop_url_opener.h"

#include <QDesktopServices>

namespace zelvora {

bool DesktopUrlOpener::canOpen(const QUrl& url) { return url.isValid() && !url.scheme().isEmpty(); }

bool DesktopUrlOpener::open(const QUrl& url) {
  if (!canOpen(url)) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace zelvora
