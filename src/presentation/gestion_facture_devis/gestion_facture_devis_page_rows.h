#pragma once

#include <vector>

#include "presentation/core/page_row.h"

namespace zelvora {

// The page rows of the invoices and receipts.
std::vector<PageRow> gestionFactureDevisPageRows();

}  // namespace zelvora
