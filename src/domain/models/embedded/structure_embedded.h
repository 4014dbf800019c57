#pragma once

// StructureEmbedded is the twin of Structure, declared beside it.
#include "domain/models/structure.h"
