#pragma once

// ModelCategoryEmbedded is the twin of Category, declared beside it.
#include "domain/models/category.h"
