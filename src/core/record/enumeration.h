#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelvora {

// Specialised once per enumeration, beside the enum itself:
//   template <> struct EnumTraits<ClientType> {
//     static constexpr std::string_view typeName = "ClientType";
//     static constexpr std::array<std::string_view, 3> names{...};   // declaration order
//     static constexpr std::array<std::string_view, 3> labels{...};
//     static constexpr ClientType defaultValue = ClientType::PARTICULIER;
//   };
// The enum's underlying values are the positions 0..N-1.
template <class E>
struct EnumTraits;

template <class E>
concept Enumeration = std::is_enum_v<E> && requires {
  { EnumTraits<E>::typeName } -> std::convertible_to<std::string_view>;
  EnumTraits<E>::names;
  EnumTraits<E>::labels;
  { EnumTraits<E>::defaultValue } -> std::convertible_to<E>;
};

// A name that is none of an enumeration's constants.
class EnumNameError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// What the stored form needs to know of an enumeration without its type.
struct EnumDescriptor {
  std::string_view typeName;
  std::span<const std::string_view> names;
};

template <Enumeration E>
constexpr std::size_t enumCount() {
  return EnumTraits<E>::names.size();
}

template <Enumeration E>
constexpr std::size_t enumIndex(E value) {
  return static_cast<std::size_t>(value);
}

template <Enumeration E>
constexpr std::string_view enumName(E value) {
  return EnumTraits<E>::names[enumIndex(value)];
}

template <Enumeration E>
constexpr std::string_view enumLabel(E value) {
  return EnumTraits<E>::labels[enumIndex(value)];
}

template <Enumeration E>
constexpr std::array<E, enumCount<E>()> enumValues() {
  std::array<E, enumCount<E>()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
  return out;
}

// Exact, case-sensitive lookup of a constant name.
template <Enumeration E>
constexpr std::optional<E> enumFromName(std::string_view name) {
  for (std::size_t i = 0; i < enumCount<E>(); ++i) {
    if (EnumTraits<E>::names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The empty text gives the default; an unknown name fails.
template <Enumeration E>
E enumFromJson(std::string_view name) {
  if (name.empty()) return EnumTraits<E>::defaultValue;
  if (auto v = enumFromName<E>(name)) return *v;
  constexpr std::size_t kShown = 40;
  throw EnumNameError(std::string(EnumTraits<E>::typeName) + ": no constant named \"" +
                      std::string(name.substr(0, kShown)) + (name.size() > kShown ? "..." : "") +
                      "\"");
}

// "FactureStatus.PAYE"
template <Enumeration E>
std::string enumToString(E value) {
  return std::string(EnumTraits<E>::typeName) + "." + std::string(enumName(value));
}

template <Enumeration E>
constexpr EnumDescriptor enumDescriptor() {
  return {EnumTraits<E>::typeName, std::span<const std::string_view>(EnumTraits<E>::names)};
}

}  // namespace zelvora
