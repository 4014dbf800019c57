/*
 * Packs user roles into one byte, with a bit for each role at the position given by its
 * enumerator's value. Sets are joined with |, tested with contains and compared by value, all
 * usable in constant expressions.
 */
#pragma once

#include <cstdint>

#include "domain/models/ennum/user_role.h"

namespace zelvora {

// A set of user roles, written `kManager | kGerant`.
class RoleSet {
 public:
  constexpr RoleSet() = default;
  // Being implicit, it lets a plain role stand where a set is expected, as in kManager |
  // UserRole::GERANT.
  constexpr RoleSet(UserRole role) : bits_(bit(role)) {}  // NOLINT: a role is a set of one

  constexpr RoleSet operator|(RoleSet other) const {
    RoleSet out;
    out.bits_ = static_cast<std::uint8_t>(bits_ | other.bits_);
    return out;
  }
  constexpr bool contains(UserRole role) const { return (bits_ & bit(role)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool operator==(const RoleSet&) const = default;

 private:
  static constexpr std::uint8_t bit(UserRole role) {
    // A role of value 2 gives 1 << 2 = 4. The byte has room for values 0 to 7; the cast would turn
    // a higher one into 0, a role no set contains.
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(role));
  }
  std::uint8_t bits_ = 0;
};

inline constexpr RoleSet kManager{UserRole::MANAGER};
inline constexpr RoleSet kGerant{UserRole::GERANT};
inline constexpr RoleSet kComptable{UserRole::COMPTABLE};
inline constexpr RoleSet kEmployer{UserRole::EMPLOYER};
inline constexpr RoleSet kEveryRole = kManager | kGerant | kComptable | kEmployer;

}  // namespace zelvora
