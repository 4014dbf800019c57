#pragma once

// UserAccountEmbedded is the twin of UserAccount, declared beside it.
#include "domain/models/user_account.h"
