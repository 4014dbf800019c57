#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace zelvora {

// Reads a JSON text whose value should be a list one element at a time: each
// element is built alone, handed to `element`, then dropped, so a long list
// never exists whole as a JSON value. Returns false where parseJson would give
// a discarded value (not JSON, or nested deeper than kMaxJsonDepth), having
// handed the elements read before the fault. isList tells whether the value was
// a list (when it was not, nothing is handed).
bool readJsonList(std::string_view text, const std::function<void(Json&&)>& element,
                  bool& isList);

// What a record reader takes from the objects of one record type, so that an
// element is measured while it is read: the least its stored form takes, and
// what reading and building it holds in memory.
struct JsonShape {
  enum class Value : std::uint8_t {
    scalar,       // a number, boolean, date or enumeration name (fixed size once stored)
    text,         // a text, stored with its bytes
    object,       // an embedded object of `element`'s type
    objectList,   // a list of embedded objects of `element`'s type
    textList,     // a list of texts (any element is taken as text)
    integerList,  // a list of integers
  };
  struct Key {
    std::string_view name;
    Value value = Value::scalar;
    const JsonShape* element = nullptr;
  };
  std::string_view type;          // the type's name
  std::vector<Key> keys;          // the keys the reader takes; others are skipped unread
  std::vector<std::uint16_t> byName;  // indexes into keys, by name
  std::size_t storedSize = 0;     // the least a stored object of the type takes
  std::size_t builtSize = 0;      // the memory of one built object of the type
  std::size_t longestKey = 0;     // the length of its longest key name

  // Fills byName and longestKey once keys are set.
  void index();
  // The key named `name`, null for one the reader does not take; looks first
  // at `hint` (the key expected next), which it sets past the key found.
  const Key* find(std::string_view name, std::size_t& hint) const;
};

// The bounds of one element of a record list.
struct JsonListLimits {
  const JsonShape* record = nullptr;  // the elements' type (none: every key kept, memory measured)
  // An element whose stored form would take this or more is refused.
  std::size_t maxStored = std::numeric_limits<std::size_t>::max();
  std::size_t maxMemory = 0;  // an element whose reading would hold more is refused
};

enum class JsonRefusal { storedForm, memory };

enum class JsonRead {
  value,      // read whole
  refused,    // found to pass the limits, and dropped then
  unreadable  // not JSON, or nested deeper than kMaxJsonDepth
};

// Reads a JSON text whose value is one element: without limits, any value,
// built as parseJson builds it; with limits, measured as an element of a list
// is and refused as soon as it passes them, before it is built whole. A value
// that limits.record's reader could only fail on (a list where an object is
// due, or a list or object in a field of another kind) is held as an empty
// one of its kind, its content read through unbuilt. The text is read in one
// pass by a streaming parser, in time proportional to its size whatever its
// shape: what is read through is checked as the DOM parser checks it, never
// gathered, and a text is gathered only while it may be needed. An object of
// no known type finds its keys by their hash once it has many. `out` gets the
// value, else a discarded value when unreadable and null when refused.
JsonRead readJsonValue(std::string_view text, const JsonListLimits* limits, Json& out);

// Whether readJsonList would read `text` whole (and isList, as there),
// building nothing: a reply can be checked before any of it is stored.
bool checkJsonList(std::string_view text, bool& isList);

// The same over a list of records of limits.record's type: keys that type's
// reader does not take are skipped unbuilt, a value that reader could only
// fail on is held as an empty one of its kind (readJsonValue), and an element
// found to pass a limit is dropped as soon as it does, the rest of it read
// through unbuilt;
// `refused` gets its top-level integer "id" where one was read, and why.
// `element` gets, with each element, the memory its reading was counted.
bool readJsonList(
    std::string_view text, const JsonListLimits& limits,
    const std::function<void(Json&&, std::size_t memory)>& element,
    const std::function<void(std::optional<std::int64_t> id, JsonRefusal why)>& refused,
    bool& isList);

}  // namespace zelvora
