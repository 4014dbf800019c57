#pragma once

namespace zelvora {

class PageRegistry;

// Sets the bindings and screens of every page built so far; the others open
// their placeholder.
void registerFeaturePages(PageRegistry& registry);

}  // namespace zelvora
