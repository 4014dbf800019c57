#pragma once

namespace zelvora {

// Quotes reach the backend only through the full synchronisation; the
// repository has no operation of its own.
class DevisRepository {
 public:
  virtual ~DevisRepository() = default;
};

}  // namespace zelvora
