/*
 * Makes constructing this repository enough to have the shared synchroniser set up.
 */
#include "domain/providers/devis_repository_impl.h"

#include "domain/providers/repository_frame.h"

namespace zelvora {

DevisRepositoryImpl::DevisRepositoryImpl() { sharedSynchroniser(registeredDatabase()); }

}  // namespace zelvora
