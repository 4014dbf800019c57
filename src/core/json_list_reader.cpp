#include "core/json_list_reader.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/json_text.h"

namespace zelvora {

void JsonShape::index() {
  byName.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) byName[i] = static_cast<std::uint16_t>(i);
  std::sort(byName.begin(), byName.end(),
            [&](std::uint16_t a, std::uint16_t b) { return keys[a].name < keys[b].name; });
}

const JsonShape::Key* JsonShape::find(std::string_view name, std::size_t& hint) const {
  // Keys mostly come in the order the record writes them.
  if (hint < keys.size() && keys[hint].name == name) return &keys[hint++];
  const auto at = std::lower_bound(byName.begin(), byName.end(), name,
                                   [&](std::uint16_t i, std::string_view n) { return keys[i].name < n; });
  if (at == byName.end() || keys[*at].name != name) return nullptr;
  hint = std::size_t(*at) + 1;
  return &keys[*at];
}

namespace {

// What reading a value holds, by the way the DOM and the record keep it:
// a value's place in its list, an object's entry (key and value), an
// allocation (a container or a text), growth and allocator overhead included.
constexpr std::size_t kValueMemory = 32;
constexpr std::size_t kEntryMemory = 96;
constexpr std::size_t kBlockMemory = 64;
// A text in a built record.
constexpr std::size_t kTextMemory = 32;
// Stored forms: an offset or a list entry, a list's count, an integer.
constexpr std::size_t kOffsetBytes = 3;
constexpr std::size_t kIntegerBytes = 8;

// The SAX events of one text: the top list's elements are built as the DOM
// parser builds a value (same key order, a repeated key keeping its place and
// the last value), anything else is only read through. With limits, elements
// are measured as they are built (a repeated key counts each of its values).
class JsonListSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;
  using Element = std::function<void(Json&&, std::size_t)>;
  using Refused = std::function<void(std::optional<std::int64_t>, JsonRefusal)>;

  JsonListSax(const JsonListLimits* limits, const Element& element, const Refused* refused)
      : limits_(limits), element_(element), refused_(refused) {}

  bool isList() const { return isList_; }

  bool null() { return value(Json(nullptr), 0); }
  bool boolean(bool v) { return value(Json(v), 0); }
  bool number_integer(number_integer_t v) {
    if (wantsId()) refusedId_ = v;
    return value(Json(v), 0);
  }
  bool number_unsigned(number_unsigned_t v) {
    if (wantsId() && v <= number_unsigned_t(std::numeric_limits<std::int64_t>::max())) {
      refusedId_ = std::int64_t(v);
    }
    return value(Json(v), 0);
  }
  bool number_float(number_float_t v, const string_t&) { return value(Json(v), 0); }
  bool string(string_t& v) {
    const std::size_t length = v.size();
    return value(Json(std::move(v)), length, true);
  }
  bool binary(binary_t& v) { return value(Json::binary(v), v.size()); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    if (skipping()) {
      idNext_ = refused() && depth_ == 2 && k == "id";
      return true;
    }
    if (!building()) return true;
    Frame& object = stack_.back();
    if (limits_) {
      if (object.shape) {
        const JsonShape::Key* known = object.shape->find(k, object.hint);
        if (!known) {
          role_ = Role{Role::skip};
          return true;
        }
        role_ = roleOf(*known);
      } else {
        role_ = Role{};
      }
      memory_ += kEntryMemory + k.size();
    }
    slot_ = &(*object.value)[std::move(k)];
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // The part a value plays in the record being read.
  struct Role {
    enum Kind : std::uint8_t {
      untyped,        // not read by the record's reader as such: only held
      skip,           // not read at all
      record,         // the element itself
      scalar,         // a fixed-size field
      text,           // a text field
      object,         // an embedded object field
      list,           // a list field
      objectElement,  // an element of an object list
      textElement,    // an element of a text list
      integerElement  // an element of an integer list
    };
    Kind kind = untyped;
    JsonShape::Value listKind = JsonShape::Value::scalar;  // list: its kind
    const JsonShape* shape = nullptr;                  // record, object, object list: the type
  };
  struct Frame {
    Json* value;
    const JsonShape* shape = nullptr;  // an object of a known type
    Role element;                      // a list: the part of its elements
    std::size_t hint = 0;              // the next key expected
  };

  static Role roleOf(const JsonShape::Key& key) {
    switch (key.value) {
      case JsonShape::Value::scalar:
        return Role{Role::scalar};
      case JsonShape::Value::text:
        return Role{Role::text};
      case JsonShape::Value::object:
        return Role{Role::object, key.value, key.element};
      default:
        return Role{Role::list, key.value, key.element};
    }
  }
  static Role elementRole(const Role& list) {
    switch (list.listKind) {
      case JsonShape::Value::objectList:
        return Role{Role::objectElement, list.listKind, list.shape};
      case JsonShape::Value::textList:
        return Role{Role::textElement};
      case JsonShape::Value::integerList:
        return Role{Role::integerElement};
      default:
        return Role{};
    }
  }

  // Inside an element of the top list (depth 1 is the list itself).
  bool building() const { return isList_ && depth_ >= 2 && !skipping(); }
  bool skipping() const { return skipFrom_ != 0 && depth_ >= skipFrom_; }
  bool refused() const { return refusal_.has_value(); }
  bool wantsId() {
    const bool wanted = idNext_ && depth_ == 2 && skipping();
    idNext_ = false;
    return wanted && !refusedId_;
  }

  // The part of the value now read; the list's elements at depth 1.
  Role nextRole() {
    if (!limits_) return Role{};
    if (stack_.empty()) {
      return limits_->record ? Role{Role::record, JsonShape::Value::object, limits_->record}
                             : Role{};
    }
    const Frame& parent = stack_.back();
    if (parent.value->is_array()) return elementRole(parent.element);
    return std::exchange(role_, Role{});
  }

  // Counts what a value of `type` (a string of `length` bytes) takes in its
  // part; false when the element is to be dropped.
  bool measure(const Role& role, Json::value_t type, std::size_t length) {
    using T = Json::value_t;
    const bool container = type == T::object || type == T::array;
    const bool text = type == T::string;
    if (!stack_.empty() && stack_.back().value->is_array()) memory_ += kValueMemory;
    if (container || text || type == T::binary) memory_ += kBlockMemory + length;
    switch (role.kind) {
      case Role::record:
        if (type == T::object) {
          stored_ += role.shape->storedSize;
          memory_ += role.shape->builtSize;
        }
        break;
      case Role::text:
        if (text) {
          stored_ += kOffsetBytes + length;
          memory_ += kTextMemory + length;
        }
        break;
      case Role::object:
      case Role::objectElement:
        // A null element of an object list is built as an empty object.
        if (type == T::object || (role.kind == Role::objectElement && type == T::null)) {
          stored_ += kOffsetBytes + role.shape->storedSize;
          memory_ += role.shape->builtSize;
        } else if (role.kind == Role::objectElement) {
          stored_ += kOffsetBytes;
        }
        break;
      case Role::list:
        if (type == T::array) stored_ += kOffsetBytes;
        break;
      case Role::textElement:
        stored_ += kOffsetBytes + (text ? length : 0);
        memory_ += kTextMemory + (text ? length : 0);
        break;
      case Role::integerElement:
        stored_ += kIntegerBytes;
        memory_ += kIntegerBytes;
        break;
      default:
        break;
    }
    if (stored_ >= limits_->maxStored) return refuse(JsonRefusal::storedForm);
    if (memory_ > limits_->maxMemory) return refuse(JsonRefusal::memory);
    return true;
  }

  // Drops the element being built; the rest of it is read through.
  bool refuse(JsonRefusal why) {
    refusal_ = why;
    refusedId_.reset();
    if (current_.is_object()) {
      const auto id = current_.find("id");
      if (id != current_.end() && id->is_number_integer()) {
        if (!id->is_number_unsigned() ||
            id->get<number_unsigned_t>() <= number_unsigned_t(std::numeric_limits<std::int64_t>::max())) {
          refusedId_ = id->get<std::int64_t>();
        }
      }
    }
    current_ = Json();
    stack_.clear();
    slot_ = nullptr;
    role_ = Role{};
    if (depth_ <= 1) {
      finishRefusal();
    } else {
      skipFrom_ = 2;
    }
    return false;
  }
  void finishRefusal() {
    (*refused_)(refusedId_, *refusal_);
    refusal_.reset();
    refusedId_.reset();
    idNext_ = false;
    stored_ = memory_ = 0;
  }

  bool open(Json::value_t type) {
    if (++depth_ > kMaxJsonDepth) return false;
    if (depth_ == 1) {
      isList_ = type == Json::value_t::array;
      return true;
    }
    if (!isList_ || skipping()) return true;
    const Role role = nextRole();
    if (role.kind == Role::skip) {
      skipFrom_ = depth_;
      return true;
    }
    if (limits_ && !measure(role, type, 0)) return true;
    Frame frame{place(Json(type))};
    if (role.kind == Role::record || role.kind == Role::object ||
        role.kind == Role::objectElement) {
      frame.shape = role.shape;
    } else if (role.kind == Role::list) {
      frame.element = role;
    }
    stack_.push_back(frame);
    return true;
  }
  bool close() {
    const bool skipped = skipping();
    --depth_;
    if (skipped) {
      if (depth_ < skipFrom_) {
        skipFrom_ = 0;
        if (refused()) finishRefusal();
      }
      return true;
    }
    if (depth_ == 0 || !isList_) return true;
    stack_.pop_back();
    if (stack_.empty()) hand();
    return true;
  }
  bool value(Json&& v, std::size_t length, bool text = false) {
    if (depth_ == 0) {
      isList_ = false;  // a lone value
      return true;
    }
    if (!isList_ || skipping()) return true;
    const Role role = nextRole();
    if (role.kind == Role::skip) return true;
    if (limits_ && !measure(role, text ? Json::value_t::string : v.type(), length)) return true;
    place(std::move(v));
    if (stack_.empty()) hand();
    return true;
  }
  // Puts v where the element being built expects its next value.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      current_ = std::move(v);
      return &current_;
    }
    Json& parent = *stack_.back().value;
    if (parent.is_array()) {
      // No value is added to a list while one of its elements is open.
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  void hand() {
    element_(std::move(current_), memory_);
    current_ = Json();
    stored_ = memory_ = 0;
  }

  const JsonListLimits* limits_;
  const Element& element_;
  const Refused* refused_;
  int depth_ = 0;
  bool isList_ = false;
  Json current_;
  std::vector<Frame> stack_;  // the open lists and objects of the element
  Json* slot_ = nullptr;      // the value of the object key just read
  Role role_;                 // the part of the value of the object key just read
  int skipFrom_ = 0;          // values this deep or deeper are read through
  std::size_t stored_ = 0;    // the least the element's stored form takes
  std::size_t memory_ = 0;    // what reading and building it holds
  std::optional<JsonRefusal> refusal_;  // the element being read through was refused
  std::optional<std::int64_t> refusedId_;
  bool idNext_ = false;  // the refused element's "id" key was just read
};

}  // namespace

bool readJsonList(std::string_view text, const std::function<void(Json&&)>& element,
                  bool& isList) {
  const JsonListSax::Element each = [&](Json&& e, std::size_t) { element(std::move(e)); };
  JsonListSax sax(nullptr, each, nullptr);
  const bool read = Json::sax_parse(text, &sax);
  isList = sax.isList();
  return read;
}

bool readJsonList(
    std::string_view text, const JsonListLimits& limits,
    const std::function<void(Json&&, std::size_t memory)>& element,
    const std::function<void(std::optional<std::int64_t> id, JsonRefusal why)>& refused,
    bool& isList) {
  JsonListSax sax(&limits, element, &refused);
  const bool read = Json::sax_parse(text, &sax);
  isList = sax.isList();
  return read;
}

}  // namespace zelvora
