#pragma once

#include <QString>

namespace zelvora {

// Opens a WhatsApp message to `phone` with `text`. When the system cannot
// open WhatsApp links, shows the error toast "WhatsApp n'est pas installe dans
// ce tephone" instead. Never fails.
void launchWhatsapp(const QString& phone, const QString& text);

}  // namespace zelvora
