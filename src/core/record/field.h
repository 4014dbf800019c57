#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "core/record/enumeration.h"

namespace zelvora::record {

// Member types of records. Every field may be empty.
template <class T>
using Opt = std::optional<T>;
template <class R>
using Ref = std::shared_ptr<R>;
template <class R>
using RefList = std::shared_ptr<std::vector<std::shared_ptr<R>>>;
using TextList = std::shared_ptr<std::vector<std::string>>;
using IntList = std::shared_ptr<std::vector<std::int64_t>>;

// Departures of one field from the common rules.
enum FieldFlag : unsigned {
  kNone = 0,
  kRequired = 1u << 0,        // the JSON key must be present and not null
  kDigitText = 1u << 1,       // integers (or list elements) also read from texts of digits
  kNoNullElements = 1u << 2,  // a null list element makes the record unreadable
  kStoredOnly = 1u << 3,      // only the stored form carries it
  kNoText = 1u << 4,          // left out of the text form
  kNoMap = 1u << 5,           // left out of the map form
  kNotStored = 1u << 6,       // not a stored property
  kStrictDate = 1u << 7,      // a date text that does not parse makes the record unreadable
};

enum class Kind {
  Integer,
  Decimal,
  Text,
  Boolean,
  DateTime,
  Enumeration,
  Object,
  ObjectList,
  TextList,
  IntegerList,
};

// A record type: a class name and its field description.
template <class R>
concept Record = requires {
  { R::kClassName } -> std::convertible_to<std::string_view>;
  R::fields();
};

template <class M>
struct KindOf {
  static constexpr bool known = false;
};
template <>
struct KindOf<Opt<std::int64_t>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Integer;
  using Value = std::int64_t;
};
template <>
struct KindOf<Opt<double>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Decimal;
  using Value = double;
};
template <>
struct KindOf<Opt<std::string>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Text;
  using Value = std::string;
};
template <>
struct KindOf<Opt<bool>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Boolean;
  using Value = bool;
};
template <>
struct KindOf<Opt<DateTime>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::DateTime;
  using Value = DateTime;
};
template <Enumeration E>
struct KindOf<Opt<E>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Enumeration;
  using Value = E;
};
template <Record R>
struct KindOf<Ref<R>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::Object;
  using Value = Ref<R>;
  using Element = R;
};
template <Record R>
struct KindOf<RefList<R>> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::ObjectList;
  using Value = RefList<R>;
  using Element = R;
};
template <>
struct KindOf<TextList> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::TextList;
  using Value = TextList;
};
template <>
struct KindOf<IntList> {
  static constexpr bool known = true;
  static constexpr Kind kind = Kind::IntegerList;
  using Value = IntList;
};

// One field of a record description: key, member and departures.
template <class R, class M>
struct Field {
  using Record = R;
  using Member = M;
  static constexpr Kind kind = KindOf<M>::kind;

  std::string_view name;
  M R::*member;
  unsigned flags = kNone;

  constexpr bool has(unsigned flag) const { return (flags & flag) != 0; }
  constexpr bool inJson() const { return !has(kStoredOnly); }
  constexpr bool inText() const { return !has(kStoredOnly | kNoText); }
  constexpr bool inMap() const { return !has(kStoredOnly | kNoMap); }
  constexpr bool stored() const { return !has(kNotStored); }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member, unsigned flags = kNone) {
  static_assert(KindOf<M>::known, "unsupported field type");
  return Field<R, M>{name, member, flags};
}

namespace detail {
template <std::size_t I, class F>
struct FieldSlot {
  F value;
};

template <std::size_t I, class F>
constexpr const F& slotValue(const FieldSlot<I, F>& slot) {
  return slot.value;
}

template <class Indexes, class... F>
struct FieldListBase;

template <std::size_t... I, class... F>
struct FieldListBase<std::index_sequence<I...>, F...> : FieldSlot<I, F>... {
  constexpr explicit FieldListBase(const F&... f) : FieldSlot<I, F>{f}... {}

  template <class Fn>
  constexpr void forEach(Fn& fn) const {
    (fn(static_cast<const FieldSlot<I, F>&>(*this).value), ...);
  }
};
}  // namespace detail

// A record's field description: a plain list of Field values, one type each.
// Lighter to build than a std::tuple of the same fields (no converting
// constructors to weigh), which matters with a few dozen fields per record.
template <class... F>
struct FieldList : detail::FieldListBase<std::index_sequence_for<F...>, F...> {
  static constexpr std::size_t size = sizeof...(F);

  constexpr FieldList(const F&... f)  // NOLINT(google-explicit-constructor)
      : detail::FieldListBase<std::index_sequence_for<F...>, F...>(f...) {}

  template <std::size_t I>
  constexpr const auto& get() const {
    return detail::slotValue<I>(*this);
  }

  // The same fields followed by `more`.
  template <class... G>
  constexpr FieldList<F..., G...> with(const G&... more) const {
    return withImpl(std::index_sequence_for<F...>{}, more...);
  }

 private:
  template <std::size_t... I, class... G>
  constexpr FieldList<F..., G...> withImpl(std::index_sequence<I...>, const G&... more) const {
    return FieldList<F..., G...>(get<I>()..., more...);
  }
};

template <class... F>
FieldList(F...) -> FieldList<F...>;

template <Record R>
inline constexpr auto kFields = R::fields();

template <Record R>
inline constexpr std::size_t kFieldCount = std::remove_cvref_t<decltype(kFields<R>)>::size;

// Calls fn(field) for every field of R in declaration order.
template <Record R, class Fn>
constexpr void forEachField(Fn&& fn) {
  kFields<R>.forEach(fn);
}

// Whether the member Member is named among R::copyFields().
template <Record R, auto Member>
constexpr bool isCopyField() {
  if constexpr (!requires { R::copyFields(); }) {
    return false;
  } else {
    return std::apply(
        [](auto... m) {
          return ([&] {
            if constexpr (std::is_same_v<decltype(m), decltype(Member)>) {
              return m == Member;
            } else {
              return false;
            }
          }() || ...);
        },
        R::copyFields());
  }
}

template <class M>
constexpr bool isEmpty(const M& value) {
  if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else {
    return value == nullptr;
  }
}

}  // namespace zelvora::record
