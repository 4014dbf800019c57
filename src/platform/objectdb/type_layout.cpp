/*
 * Reads and writes a type's slot layout, extends it for new properties, and weighs stored
 * descriptions against their proofs. TypeLayout::decode and encode mirror each other field by
 * field, and assign works on the decoded entries, which it appends to or marks retired but does
 * not remove. proofOf writes a hash followed by a copy of the bytes. proveDescription later uses
 * that hash to decide whether the stored bytes or the copy is returned, and throws when neither
 * can be settled on.
 */
#include "platform/objectdb/type_layout.h"

#include <xxhash.h>

#include <bit>

#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb {

namespace {

constexpr std::uint32_t kLayoutVersion = 1;

// Least significant byte first whatever the host's byte order, as Input::u32 reads it: 0x0102 is
// written as 02 01 00 00.
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A reader over the stored bytes. pos stays at or below s.size(), so comparing a length with
// s.size() - pos cannot wrap, even for a huge length read from damaged bytes.
struct Input {
  std::string_view s;
  std::size_t pos = 0;
  std::uint32_t u32() {
    if (s.size() - pos < 4) fail();
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= std::uint32_t(static_cast<unsigned char>(s[pos + std::size_t(i)])) << (8 * i);
    pos += 4;
    return v;
  }
  std::uint8_t u8() {
    if (s.size() - pos < 1) fail();
    return static_cast<std::uint8_t>(s[pos++]);
  }
  std::string_view bytes(std::size_t n) {
    if (s.size() - pos < n) fail();
    auto v = s.substr(pos, n);
    pos += n;
    return v;
  }
  [[noreturn]] static void fail() { throw ObjectDbError("Malformed stored layout"); }
};

}  // namespace

TypeLayout TypeLayout::decode(std::string_view bytes) {
  TypeLayout layout;
  if (bytes.empty()) return layout;
  Input in{bytes};
  if (in.u32() != kLayoutVersion) Input::fail();
  layout.staticSize_ = in.u32();
  // The count is not used to reserve memory: one that is too large fails at the first read past
  // the end.
  const std::uint32_t count = in.u32();
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry e;
    const std::uint8_t type = in.u8();
    // Refused before the cast, so that slotWidth is not asked about a number beyond ObjectList.
    if (type > std::uint8_t(StoredType::ObjectList)) Input::fail();
    e.type = StoredType(type);
    e.retired = in.u8() != 0;
    e.slot = in.u32();
    e.name = std::string(in.bytes(in.u32()));
    if (e.slot < 2 || e.slot + slotWidth(e.type) > layout.staticSize_) Input::fail();
    layout.entries_.push_back(std::move(e));
  }
  if (layout.staticSize_ > kMaxStaticSize) Input::fail();
  return layout;
}

std::string TypeLayout::encode() const {
  std::string out;
  put32(out, kLayoutVersion);
  put32(out, staticSize_);
  put32(out, std::uint32_t(entries_.size()));
  for (const Entry& e : entries_) {
    out.push_back(char(e.type));
    out.push_back(e.retired ? 1 : 0);
    put32(out, e.slot);
    put32(out, std::uint32_t(e.name.size()));
    out += e.name;
  }
  return out;
}

// Counts the set bits of each byte's XOR: "a" (0x61) and "c" (0x63) differ in one bit, "a" and "b"
// (0x62) in two. Equal names give 0 and so false.
bool oneBitApart(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned bits = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    bits += unsigned(__builtin_popcount(unsigned(static_cast<unsigned char>(a[i]) ^
                                                 static_cast<unsigned char>(b[i]))));
  }
  return bits == 1;
}

// Properties are matched by name among the entries not retired. An entry whose property is no
// longer given stays, so its slot is not handed out again. A new property starts at the current
// static size: with a size of 2 and a width of 4 it gets slot 2, and the next one slot 6.
std::vector<std::uint32_t> TypeLayout::assign(const std::vector<PropertySchema>& properties,
                                              std::string_view typeName) {
  std::vector<std::uint32_t> slots;
  slots.reserve(properties.size());
  for (const PropertySchema& p : properties) {
    Entry* found = nullptr;
    for (Entry& e : entries_) {
      if (!e.retired && e.name == p.name) found = &e;
    }
    if (found && found->type != p.type) {
      // The old slot keeps what older objects hold; the new type starts afresh.
      found->retired = true;
      found = nullptr;
    }
    if (!found) {
      entries_.push_back({p.name, p.type, staticSize_, false});
      staticSize_ += slotWidth(p.type);
      changed_ = true;
      // push_back may move the entries, so the pointer is taken afresh.
      found = &entries_.back();
    }
    slots.push_back(found->slot);
  }
  // Checked after the entries were added: a layout that threw here must be dropped, since decode
  // refuses what encode would write of it.
  if (staticSize_ > kMaxStaticSize) {
    throw LimitError("Type \"" + std::string(typeName) + "\" needs a static size of " +
                     std::to_string(staticSize_) + " bytes, above 65535");
  }
  return slots;
}

namespace {

constexpr std::size_t kHashSize = 8;

// The hash of a description under its key: a description proven under one key never proves
// another's.
std::string hashOf(std::string_view key, std::string_view bytes) {
  std::string held(key);
  // The zero byte parts key and bytes: without it the key "ab" with "c" would hash like "a" with
  // "bc".
  held.push_back('\0');
  held.append(bytes);
  const XXH64_hash_t h = XXH3_64bits(held.data(), held.size());
  std::string out;
  for (std::size_t i = 0; i < kHashSize; ++i) out.push_back(char((h >> (8 * i)) & 0xFF));
  return out;
}

bool proves(std::string_view proof, std::string_view key, std::string_view bytes) {
  return proof.size() >= kHashSize && proof.substr(0, kHashSize) == hashOf(key, bytes);
}

// A hash damaged on its own stays within a byte's worth of bits of the description's; one left
// by a description changed alike in both copies bears no likeness to it.
constexpr int kHashBitsOff = 8;

// Counts the differing bits of the 64. Unrelated hashes differ in about 32 of them, far above the
// limit.
bool hashNear(std::string_view proof, std::string_view key, std::string_view bytes) {
  if (proof.size() < kHashSize) return false;
  const std::string want = hashOf(key, bytes);
  int off = 0;
  for (std::size_t i = 0; i < kHashSize; ++i) {
    off += std::popcount(static_cast<unsigned char>(proof[i] ^ want[i]));
  }
  return off <= kHashBitsOff;
}

[[noreturn]] void refuse(std::string_view key, const std::string& why) {
  throw CatalogueError("The stored description \"" + std::string(key) + "\" " + why +
                       ": what it describes cannot be read for certain");
}

}  // namespace

std::string proofKey(std::string_view key) { return std::string(kProofPrefix) + std::string(key); }

std::string proofOf(std::string_view key, std::string_view bytes) {
  return hashOf(key, bytes) + std::string(bytes);
}

// The order of the cases matters: the stored bytes are preferred when the hash proves them, then
// the proof's copy, and only then two equal copies beside a slightly damaged hash.
ProvenDescription proveDescription(std::string_view key, std::optional<std::string_view> stored,
                                   std::optional<std::string_view> proof, bool storeHoldsProofs,
                                   const std::vector<std::string_view>& strays) {
  ProvenDescription out;
  if (!proof) {
    if (!stored) return out;
    out.bytes.emplace(*stored);
    // Only a store without any proof may lack this one; elsewhere its absence counts as damage.
    if (!storeHoldsProofs) {
      out.unproven = true;
      return out;
    }
    // Its proof under a name one bit off: the hash names this key.
    for (const std::string_view stray : strays) {
      if (proves(stray, key, *stored)) {
        out.reproof = true;
        return out;
      }
    }
    refuse(key, "has lost its proof");
  }
  // A proof too short for a hash gives an empty copy, which is not returned, as proves and
  // hashNear both refuse such a proof.
  const std::string_view copy = proof->size() >= kHashSize ? proof->substr(kHashSize) : "";
  if (stored && proves(*proof, key, *stored)) {
    out.bytes.emplace(*stored);
    out.reproof = copy != *stored;
    return out;
  }
  if (proves(*proof, key, copy)) {
    out.bytes.emplace(copy);
    out.mended = true;
    return out;
  }
  // Both copies agree byte for byte and the hash is a few bits from theirs: the hash alone is off.
  if (stored && copy == *stored && hashNear(*proof, key, *stored)) {
    out.bytes.emplace(*stored);
    out.reproof = true;
    return out;
  }
  refuse(key, stored ? "fails its proof" : "is missing and its proof fails");
}

}  // namespace zelvora::objectdb
