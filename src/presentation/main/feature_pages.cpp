#include "presentation/main/feature_pages.h"

#include "presentation/login/login_page.h"

namespace zelvora {

void registerFeaturePages(PageRegistry& registry) { registerLoginPage(registry); }

}  // namespace zelvora
