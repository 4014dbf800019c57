/*
 * Fills a contact record from the build's ZELVORA_SUPPORT_* macros. Designated initialisers must
 * follow the struct's declaration order, and a field not named here keeps its default value.
 */
#include "domain/providers/default_contact_us.h"

namespace zelvora {

ContactUsConfig defaultContactUs() {
  return ContactUsConfig{.phoneOrange = ZELVORA_SUPPORT_PHONE_ORANGE,
                         .phoneMtn = ZELVORA_SUPPORT_PHONE_MTN,
                         .phoneCamtel = ZELVORA_SUPPORT_PHONE_CAMTEL,
                         .adresseEmail = ZELVORA_SUPPORT_EMAIL,
                         .adresseCountry = ZELVORA_SUPPORT_COUNTRY,
                         .adresseCity = ZELVORA_SUPPORT_CITY,
                         .webSites = ZELVORA_SUPPORT_WEBSITE};
}

}  // namespace zelvora
