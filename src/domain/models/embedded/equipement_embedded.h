#pragma once

// EquipementEmbedded is the twin of Equipement, declared beside it.
#include "domain/models/equipement.h"
