#pragma once

// ClientEmbedded is the twin of Client, declared beside it.
#include "domain/models/client.h"
