#pragma once

// MesureEmbedded is the twin of Mesure, declared beside it.
#include "domain/models/mesure.h"
