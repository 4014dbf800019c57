#pragma once

// Generic operations derived from a record's field description: JSON form,
// text form, equality, hash, copy and map form.

#include <algorithm>
#include <any>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "core/number_text.h"
#include "core/record/field.h"
#include "core/record/record_error.h"
#include "core/record/record_map.h"

namespace zelvora::record {

namespace detail {

// Shared helpers (record_ops.cpp).
[[noreturn]] void throwRead(std::string_view className, std::string_view key, std::string_view what);
std::int64_t readInteger(const Json& v, std::string_view className, std::string_view key);
std::int64_t readDigitText(const Json& v, std::string_view className, std::string_view key);
double readDecimal(const Json& v, std::string_view className, std::string_view key);
std::optional<DateTime> readDateTime(const Json& v, std::string_view className, std::string_view key);
std::string jsonTextForm(const Json& v);
// splitmix64 finaliser; inline, as a record's hash calls it for nearly every field.
inline std::int64_t mixHash(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return static_cast<std::int64_t>(x);
}
std::int64_t hashText(std::string_view s);
inline std::int64_t hashDecimal(double d) {
  if (d == 0) d = 0;  // -0.0 equals 0.0
  return mixHash(std::bit_cast<std::uint64_t>(d));
}
inline constexpr std::int64_t kAbsentHash = 0x2545F4914F6CDD1DLL;

// Reads key after key, expecting the order in which they were written.
class JsonObjectReader {
 public:
  explicit JsonObjectReader(const Json& object) : object_(object), next_(object.begin()) {}
  // nullptr for a missing key.
  const Json* find(std::string_view key) {
    if (next_ != object_.end() && next_.key() == key) {
      const Json* v = &next_.value();
      ++next_;
      return v;
    }
    auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    next_ = std::next(it);
    return &it.value();
  }

 private:
  const Json& object_;
  Json::const_iterator next_;
};

template <Record R>
Json toJsonValue(const R& r);
template <Record R>
R readObject(const Json& j);
// Keys whose values the text form masks, in embedded objects too.
using MaskedKeys = std::span<const std::string_view>;
inline constexpr std::string_view kMaskedText = "****";

template <Record R>
std::string toText(const R& r, MaskedKeys masked = {});
template <Record R, class Write>
void writeText(const R& r, MaskedKeys masked, Write& write);
template <Record R>
std::int64_t hashOf(const R& r);

template <class F>
Json fieldToJson(const F& f, const typename F::Member& value, std::string_view className) {
  using M = typename F::Member;
  if (isEmpty(value)) return nullptr;
  constexpr Kind kind = KindOf<M>::kind;
  if constexpr (kind == Kind::Integer || kind == Kind::Text || kind == Kind::Boolean) {
    return *value;
  } else if constexpr (kind == Kind::Decimal) {
    if (!std::isfinite(*value)) {
      throw RecordWriteError(std::string(className) + "." + std::string(f.name) +
                             ": a non-finite decimal has no JSON form");
    }
    return *value;
  } else if constexpr (kind == Kind::DateTime) {
    return value->millisecondsSinceEpoch();
  } else if constexpr (kind == Kind::Enumeration) {
    return std::string(enumName(*value));
  } else if constexpr (kind == Kind::Object) {
    return toJsonValue(*value);
  } else if constexpr (kind == Kind::ObjectList) {
    Json arr = Json::array();
    for (const auto& e : *value) arr.push_back(e ? toJsonValue(*e) : Json(nullptr));
    return arr;
  } else {
    return Json(*value);
  }
}

template <class F>
void fieldFromJson(const F& f, typename F::Member& out, const Json* v, std::string_view className) {
  using M = typename F::Member;
  constexpr Kind kind = KindOf<M>::kind;
  const bool null = v == nullptr || v->is_null();
  const bool required = f.has(kRequired) || (kind == Kind::Integer && f.has(kDigitText));
  if (null && required) throwRead(className, f.name, "is required");
  if constexpr (kind == Kind::Integer) {
    if (f.has(kDigitText)) {
      out = readDigitText(*v, className, f.name);
    } else if (!null) {
      out = readInteger(*v, className, f.name);
    }
    // The stored form keeps the lowest integer for "none", and for an id "give one".
    if (out == std::numeric_limits<std::int64_t>::min()) {
      if (f.name == "id") throwRead(className, f.name, "integer out of range");
      if (required) throwRead(className, f.name, "is required");
      out.reset();
    }
  } else if constexpr (kind == Kind::Decimal) {
    if (!null) out = readDecimal(*v, className, f.name);
  } else if constexpr (kind == Kind::Text) {
    if (!null) {
      if (!v->is_string()) throwRead(className, f.name, "must be a text");
      out = v->template get_ref<const std::string&>();
    }
  } else if constexpr (kind == Kind::Boolean) {
    if (!null) {
      if (!v->is_boolean()) throwRead(className, f.name, "must be a boolean");
      out = v->template get<bool>();
    }
  } else if constexpr (kind == Kind::DateTime) {
    out = readDateTime(null ? Json(nullptr) : *v, className, f.name);
    if (f.has(kStrictDate) && !null && v->is_string() && !out) {
      throwRead(className, f.name, "is not a date-time");
    }
  } else if constexpr (kind == Kind::Enumeration) {
    using E = typename KindOf<M>::Value;
    if (!null && !v->is_string()) throwRead(className, f.name, "must be a text");
    try {
      out = enumFromJson<E>(null ? std::string_view{} : std::string_view(v->template get_ref<const std::string&>()));
    } catch (const EnumNameError& e) {
      throwRead(className, f.name, e.what());
    }
  } else if constexpr (kind == Kind::Object) {
    using E = typename KindOf<M>::Element;
    if (null) return;
    if (!v->is_object()) throwRead(className, f.name, "must be an object");
    out = std::make_shared<E>(readObject<E>(*v));
  } else if constexpr (kind == Kind::ObjectList) {
    using E = typename KindOf<M>::Element;
    out = std::make_shared<typename M::element_type>();
    if (null) return;
    if (!v->is_array()) throwRead(className, f.name, "must be a list");
    out->reserve(v->size());
    for (const auto& element : *v) {
      if (element.is_null()) {
        if (f.has(kNoNullElements)) throwRead(className, f.name, "holds a null element");
        out->push_back(std::make_shared<E>());
      } else if (element.is_object()) {
        out->push_back(std::make_shared<E>(readObject<E>(element)));
      } else {
        throwRead(className, f.name, "holds an element that is not an object");
      }
    }
  } else if constexpr (kind == Kind::TextList) {
    out = std::make_shared<std::vector<std::string>>();
    if (null) return;
    if (!v->is_array()) throwRead(className, f.name, "must be a list");
    out->reserve(v->size());
    for (const auto& element : *v) out->push_back(jsonTextForm(element));
  } else {
    out = std::make_shared<std::vector<std::int64_t>>();
    if (null) return;
    if (!v->is_array()) throwRead(className, f.name, "must be a list");
    out->reserve(v->size());
    for (const auto& element : *v) {
      if (element.is_null()) throwRead(className, f.name, "holds a null element");
      out->push_back(f.has(kDigitText) ? readDigitText(element, className, f.name)
                                       : readInteger(element, className, f.name));
    }
  }
}

// A value's text form, given in pieces to write(std::string_view); a text
// is given as it is, never copied.
template <class M, class Write>
void writeValueText(const M& value, MaskedKeys masked, Write& write) {
  if (isEmpty(value)) {
    write("null");
    return;
  }
  constexpr Kind kind = KindOf<M>::kind;
  if constexpr (kind == Kind::Integer) {
    write(std::to_string(*value));
  } else if constexpr (kind == Kind::Decimal) {
    write(doubleToText(*value));
  } else if constexpr (kind == Kind::Text) {
    write(std::string_view(*value));
  } else if constexpr (kind == Kind::Boolean) {
    write(*value ? "true" : "false");
  } else if constexpr (kind == Kind::DateTime) {
    write(value->toString());
  } else if constexpr (kind == Kind::Enumeration) {
    write(enumToString(*value));
  } else if constexpr (kind == Kind::Object) {
    writeText(*value, masked, write);
  } else {
    write("[");
    bool first = true;
    for (const auto& e : *value) {
      if (!first) write(", ");
      first = false;
      if constexpr (kind == Kind::ObjectList) {
        if (e) {
          writeText(*e, masked, write);
        } else {
          write("null");
        }
      } else if constexpr (kind == Kind::TextList) {
        write(std::string_view(e));
      } else {
        write(std::to_string(e));
      }
    }
    write("]");
  }
}

template <Record R>
bool equalsOf(const R& a, const R& b);

template <class M>
bool fieldEquals(const M& a, const M& b) {
  constexpr Kind kind = KindOf<M>::kind;
  if constexpr (kind == Kind::Object) {
    if (a == b) return true;
    if (!a || !b) return false;
    return equalsOf(*a, *b);
  } else {
    // Optionals compare by value; lists (shared pointers) by identity.
    return a == b;
  }
}

template <class M>
std::int64_t fieldHash(const M& value) {
  if (isEmpty(value)) return kAbsentHash;
  constexpr Kind kind = KindOf<M>::kind;
  if constexpr (kind == Kind::Integer) {
    return mixHash(static_cast<std::uint64_t>(*value));
  } else if constexpr (kind == Kind::Decimal) {
    return hashDecimal(*value);
  } else if constexpr (kind == Kind::Text) {
    return hashText(*value);
  } else if constexpr (kind == Kind::Boolean) {
    return *value ? 1231 : 1237;
  } else if constexpr (kind == Kind::DateTime) {
    return mixHash(static_cast<std::uint64_t>(value->microsecondsSinceEpoch())) ^ (value->isUtc() ? 1 : 0);
  } else if constexpr (kind == Kind::Enumeration) {
    return mixHash(enumIndex(*value) + 0x51ED27u);
  } else if constexpr (kind == Kind::Object) {
    return hashOf(*value);
  } else {
    // Lists by their elements, in order: equal records share their lists, and
    // the same content hashes alike in every copy and run (the stored bytes too).
    auto h = static_cast<std::uint64_t>(mixHash(value->size()));
    for (const auto& e : *value) {
      std::int64_t one;
      if constexpr (kind == Kind::ObjectList) {
        one = e ? hashOf(*e) : kAbsentHash;
      } else if constexpr (kind == Kind::TextList) {
        one = hashText(e);
      } else {
        one = mixHash(static_cast<std::uint64_t>(e));
      }
      h = static_cast<std::uint64_t>(mixHash(h ^ static_cast<std::uint64_t>(one)));
    }
    return static_cast<std::int64_t>(h);
  }
}

template <Record R>
Json toJsonValue(const R& r) {
  Json j = Json::object();
  forEachField<R>([&](const auto& f) {
    if (f.inJson()) j[std::string(f.name)] = fieldToJson(f, r.*(f.member), R::kClassName);
  });
  return j;
}

template <Record R>
R readObject(const Json& j) {
  R r{};
  JsonObjectReader reader(j);
  forEachField<R>([&](const auto& f) {
    if (f.inJson()) fieldFromJson(f, r.*(f.member), reader.find(f.name), R::kClassName);
  });
  // Defaults a record gives to values its JSON leaves out.
  if constexpr (requires { R::afterFromJson(r); }) R::afterFromJson(r);
  return r;
}

template <Record R, class Write>
void writeText(const R& r, MaskedKeys masked, Write& write) {
  write(R::kClassName);
  write("{");
  forEachField<R>([&](const auto& f) {
    if (!f.inText()) return;
    write(" ");
    write(f.name);
    write(": ");
    const auto& value = r.*(f.member);
    if (!isEmpty(value) && std::find(masked.begin(), masked.end(), f.name) != masked.end()) {
      write(kMaskedText);
    } else {
      writeValueText(value, masked, write);
    }
    write(",");
  });
  write("}");
}

template <Record R>
std::string toText(const R& r, MaskedKeys masked) {
  std::string out;
  auto append = [&out](std::string_view part) { out += part; };
  writeText(r, masked, append);
  return out;
}

template <Record R>
std::int64_t hashOf(const R& r) {
  std::int64_t h = 0;
  forEachField<R>([&](const auto& f) {
    if (f.inJson()) h ^= fieldHash(r.*(f.member));
  });
  return h;
}

template <Record R>
bool equalsOf(const R& a, const R& b) {
  if (&a == &b) return true;
  bool equal = true;
  forEachField<R>([&](const auto& f) {
    if (equal && f.inJson()) equal = fieldEquals(a.*(f.member), b.*(f.member));
  });
  return equal;
}

template <auto Member>
struct MemberTraits;
template <class R, class M, M R::*P>
struct MemberTraits<P> {
  using Record = R;
  using Type = M;
};

}  // namespace detail

// JSON object of the record: every key in declaration order, empty fields as null.
// Throws RecordWriteError for a non-finite decimal.
template <Record R>
Json toJson(const R& r) {
  return detail::toJsonValue(r);
}

// No record for JSON null; RecordReadError for anything unreadable.
template <Record R>
std::optional<R> fromJson(const Json& j) {
  if (j.is_null()) return std::nullopt;
  if (!j.is_object()) detail::throwRead(R::kClassName, "", "is not a JSON object");
  return detail::readObject<R>(j);
}

// "Client{ id: 1, apiObjetId: null, ...,}"
template <Record R>
std::string toString(const R& r) {
  return detail::toText(r);
}

// The text form with the values of the masked keys shown as "****" (null
// stays null), in embedded objects too.
template <Record R>
std::string toMaskedString(const R& r, std::initializer_list<std::string_view> masked) {
  return detail::toText(r, detail::MaskedKeys(masked.begin(), masked.size()));
}

// The same text given in pieces to write(std::string_view), in order; a text
// field is given as it is, never copied.
template <Record R, class Write>
void writeMaskedString(const R& r, std::initializer_list<std::string_view> masked, Write write) {
  detail::writeText(r, detail::MaskedKeys(masked.begin(), masked.size()), write);
}

template <Record R>
bool recordEquals(const R& a, const R& b) {
  return detail::equalsOf(a, b);
}

template <Record R>
std::int64_t hashCode(const R& r) {
  return detail::hashOf(r);
}

// One named argument of copyWith: with<&Client::structureId>(42).
template <auto Member>
struct With {
  typename detail::MemberTraits<Member>::Type value;
};
template <auto Member, class V>
With<Member> with(V&& value) {
  return With<Member>{typename detail::MemberTraits<Member>::Type(std::forward<V>(value))};
}

// A new record with every field of r, but for the given named fields: a value
// replaces the receiver's; an empty argument keeps it. Lists stay shared.
template <Record R, auto... Members>
R copyWith(const R& r, const With<Members>&... args) {
  static_assert((isCopyField<R, Members>() && ...), "this field cannot be replaced by copyWith");
  R copy = r;
  forEachField<R>([&](const auto& f) {
    if (f.has(kStoredOnly)) copy.*(f.member) = {};
  });
  (
      [&] {
        if (!isEmpty(args.value)) copy.*Members = args.value;
      }(),
      ...);
  return copy;
}

// Field name -> value as held (lists and embedded objects shared, not copied).
template <Record R>
RecordMap toMap(const R& r) {
  RecordMap map;
  forEachField<R>([&](const auto& f) {
    if (!f.inMap()) return;
    const auto& value = r.*(f.member);
    using Value = typename KindOf<typename std::remove_cvref_t<decltype(f)>::Member>::Value;
    if (isEmpty(value)) {
      map.set(std::string(f.name), std::any{});
    } else if constexpr (requires { value.has_value(); }) {
      map.set(std::string(f.name), std::any(Value(*value)));
    } else {
      map.set(std::string(f.name), std::any(value));
    }
  });
  return map;
}

// Builds R from a map form; a missing key or an empty value gives an empty
// field; a value of another type fails with RecordMapError.
template <Record R>
R fromMap(const RecordMap& map) {
  R r{};
  forEachField<R>([&](const auto& f) {
    if (!f.inMap()) return;
    const std::any* v = map.find(f.name);
    if (v == nullptr || !v->has_value()) return;
    using Value = typename KindOf<typename std::remove_cvref_t<decltype(f)>::Member>::Value;
    const Value* typed = std::any_cast<Value>(v);
    if (typed == nullptr) {
      throw RecordMapError(std::string(R::kClassName) + "." + std::string(f.name) +
                           ": value of another type than the field's");
    }
    r.*(f.member) = *typed;
  });
  return r;
}

}  // namespace zelvora::record

namespace zelvora {

// Value equality of records of the same class (lists by identity).
template <record::Record R>
bool operator==(const R& a, const R& b) {
  return record::recordEquals(a, b);
}

}  // namespace zelvora
