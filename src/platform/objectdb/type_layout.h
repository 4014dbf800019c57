#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objectdb/schema.h"
#include "platform/objectdb/stored_type.h"

namespace zelvora::objectdb {

// The persisted slot layout of one stored type. Slots are only ever
// appended: a new property, or one whose type changed, gets a slot at the end
// of the static section, so objects written with an older layout keep their
// meaning (their static size ends before the new slots, which read as null).
class TypeLayout {
 public:
  // Throws ObjectDbError for malformed bytes; empty bytes give an empty layout.
  static TypeLayout decode(std::string_view bytes);
  std::string encode() const;

  // The slot of each property, in the order given, appending what is new.
  // Throws LimitError when the static size would pass 65535.
  std::vector<std::uint32_t> assign(const std::vector<PropertySchema>& properties,
                                    std::string_view typeName);
  std::uint32_t staticSize() const { return staticSize_; }
  bool changed() const { return changed_; }

 private:
  struct Entry {
    std::string name;
    StoredType type;
    std::uint32_t slot;
    bool retired;
  };
  std::vector<Entry> entries_;
  std::uint32_t staticSize_ = 2;
  bool changed_ = false;
};

// Whether two names of one length differ by exactly one bit.
bool oneBitApart(std::string_view a, std::string_view b);

// A description the program keeps in the metadata (a type's layout, the format value) is written
// with its proof under "proof/<key>": the hash of the key and the bytes, then a second copy of the
// bytes. Older programs read the description alone, as before.
inline constexpr std::string_view kProofPrefix = "proof/";
std::string proofKey(std::string_view key);
std::string proofOf(std::string_view key, std::string_view bytes);

// A description as its proof gives it.
struct ProvenDescription {
  std::optional<std::string> bytes;  // none: nothing is stored under the key
  bool mended = false;    // it fails its proof, or is missing, and the proof's copy holds: the
                          // description is to be written again from it
  bool reproof = false;   // the proof alone is damaged, or lies under another key: written again
  bool unproven = false;  // a store of an earlier version, which holds no proof at all
};

// Proves the description `stored` under `key` by its proof `proof` (as the metadata holds them);
// `storeHoldsProofs`: whether the store holds any proof (none: written by an earlier version, its
// descriptions taken as they are). `strays`: proofs under keys whose description is missing, one
// of which may be this one's under a damaged name (its hash names the key). Throws CatalogueError
// where the description fails its proof and nothing proves it: it is never read so.
ProvenDescription proveDescription(std::string_view key, std::optional<std::string_view> stored,
                                   std::optional<std::string_view> proof, bool storeHoldsProofs,
                                   const std::vector<std::string_view>& strays = {});

}  // namespace zelvora::objectdb
