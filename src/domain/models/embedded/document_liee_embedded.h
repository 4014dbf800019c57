#pragma once

// DocumentLieeEmbedded is the twin of DocumentLiee, declared beside it.
#include "domain/models/document_liee.h"
