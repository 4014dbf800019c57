#include "platform/objectdb/type_layout.h"

#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb {

namespace {

constexpr std::uint32_t kLayoutVersion = 1;

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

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
  const std::uint32_t count = in.u32();
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry e;
    const std::uint8_t type = in.u8();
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

bool oneBitApart(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned bits = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    bits += unsigned(__builtin_popcount(unsigned(static_cast<unsigned char>(a[i]) ^
                                                 static_cast<unsigned char>(b[i]))));
  }
  return bits == 1;
}

bool TypeLayout::mendOneBit(const std::vector<PropertySchema>& properties) {
  bool mended = false;
  const auto named = [&](std::string_view name) {
    for (const PropertySchema& p : properties) {
      if (p.name == name) return &p;
    }
    return static_cast<const PropertySchema*>(nullptr);
  };
  for (Entry& e : entries_) {
    const PropertySchema* p = e.retired ? nullptr : named(e.name);
    if (!p || p->type == e.type) continue;
    const unsigned apart = unsigned(e.type) ^ unsigned(p->type);
    if ((apart & (apart - 1)) == 0 && e.slot + slotWidth(p->type) <= staticSize_) {
      e.type = p->type;
      mended = true;
    }
  }
  for (const PropertySchema& p : properties) {
    bool held = false;
    for (const Entry& e : entries_) held = held || (!e.retired && e.name == p.name);
    if (held) continue;
    Entry* near = nullptr;
    int count = 0;
    for (Entry& e : entries_) {
      if (e.retired || e.type != p.type || named(e.name) || !oneBitApart(e.name, p.name)) continue;
      near = &e;
      ++count;
    }
    if (count != 1) continue;
    // No other property is as near to that field.
    int others = 0;
    for (const PropertySchema& q : properties) {
      if (&q != &p && oneBitApart(near->name, q.name)) ++others;
    }
    if (others > 0) continue;
    near->name = p.name;
    mended = true;
  }
  changed_ = changed_ || mended;
  return mended;
}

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
      found = &entries_.back();
    }
    slots.push_back(found->slot);
  }
  if (staticSize_ > kMaxStaticSize) {
    throw LimitError("Type \"" + std::string(typeName) + "\" needs a static size of " +
                     std::to_string(staticSize_) + " bytes, above 65535");
  }
  return slots;
}

}  // namespace zelvora::objectdb
