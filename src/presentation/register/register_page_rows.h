#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

class PageController;

// The page rows of registration, the settings and the structures list.
std::vector<PageRow> registerPageRows();

// `body` in the simple frame of the page's route when a session is open; the
// body alone otherwise.
QWidget* framed(QWidget* body, PageController* controller, const PageContext& context);

}  // namespace zelvora
