#pragma once

#include "domain/core/interfaces/devis_repository.h"

namespace zelvora {

// No state: building it registers the shared synchroniser over the local
// database when none is registered yet.
class DevisRepositoryImpl final : public DevisRepository {
 public:
  DevisRepositoryImpl();
};

}  // namespace zelvora
