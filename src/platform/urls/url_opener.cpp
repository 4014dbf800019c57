/*
 * Chooses the link opener on each call: a registered one wins, else a shared desktop opener made
 * once.
 */
#include "platform/urls/url_opener.h"

#include "core/service_locator.h"
#include "platform/urls/desktop_url_opener.h"

namespace zelvora {

UrlOpener& UrlOpener::current() {
  if (auto registered = ServiceLocator::instance().find<UrlOpener>()) return *registered;
  static DesktopUrlOpener desktop;
  return desktop;
}

}  // namespace zelvora
