#pragma once

// FourniseurEmbedded is the twin of Fourniseur, declared beside it.
#include "domain/models/fourniseur.h"
