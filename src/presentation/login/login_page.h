#pragma once

namespace zelvora {

class PageRegistry;

// Sets the sign-in page's binding and screen.
void registerLoginPage(PageRegistry& registry);

}  // namespace zelvora
