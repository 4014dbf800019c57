/*
 * Builds the contact link, asks the current opener whether it can open it, and then opens it. A no
 * at either step leads to the same error toast.
 */
#include "presentation/core/launch_whatsapp.h"

#include "core/translation_store.h"
#include "platform/urls/contact_links.h"
#include "platform/urls/url_opener.h"
#include "presentation/core/custom_toast.h"

namespace zelvora {

void launchWhatsapp(const QString& phone, const QString& text) {
  const QUrl link = ContactLinks::whatsapp(phone, text);
  UrlOpener& opener = UrlOpener::current();
  if (opener.canOpen(link) && opener.open(link)) return;
  CustomToast::errorToast(
      QString::fromStdString(tr("WhatsApp n'est pas installe dans ce tephone")));
}

}  // namespace zelvora
