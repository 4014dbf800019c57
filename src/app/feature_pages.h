#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

class PageRegistry;

// The composition root: the one place that knows every feature. It hands the
// frame (presentation/main) the features' page rows and their session-long
// controllers; no feature and not the frame include it.

// Every page row of the application: the frame's, then each feature's in turn.
const std::vector<PageRow>& featurePageRows();

// Hands the frame the rows (and so the navigation layer its page table) and
// the features' permanent controllers; later calls do nothing.
void installFeaturePages();

// Hands the frame the sign-in page's rows alone, for a first frame drawn before
// installFeaturePages.
void installStartPageRows();

// Installs the rows, then sets the bindings and screens they give; the pages
// without them open the not-found page.
void registerFeaturePages(PageRegistry& registry);

}  // namespace zelvora
