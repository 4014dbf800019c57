#pragma once

// CatalogueEmbedded is the twin of Catalogue, declared beside it.
#include "domain/models/catalogue.h"
