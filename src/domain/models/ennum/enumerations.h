#pragma once

// Every enumeration of the records.
#include "domain/models/ennum/user_role.h"
#include "domain/models/ennum/client_type.h"
#include "domain/models/ennum/client_sexe.h"
#include "domain/models/ennum/client_age.h"
#include "domain/models/ennum/category_type.h"
#include "domain/models/ennum/equipement_type.h"
#include "domain/models/ennum/service_range_type.h"
#include "domain/models/ennum/tache_status.h"
#include "domain/models/ennum/facture_status.h"
#include "domain/models/ennum/payement_type.h"
#include "domain/models/ennum/depense_type.h"
#include "domain/models/ennum/demande_depense_state.h"
#include "domain/models/ennum/recurrence_period.h"
#include "domain/models/ennum/commande_status.h"
#include "domain/models/ennum/devis_status.h"
