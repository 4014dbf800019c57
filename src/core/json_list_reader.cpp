#include "core/json_list_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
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
// A key's place in the index of an object read untyped.
constexpr std::size_t kIndexMemory = 48;
// A text in a built record.
constexpr std::size_t kTextMemory = 32;
// Stored forms: an offset or a list entry, a list's count, an integer.
constexpr std::size_t kOffsetBytes = 3;
constexpr std::size_t kIntegerBytes = 8;

// Appends the decoded content of a JSON text that decodedLength accepted.
void appendDecoded(std::string_view raw, std::string& out);

// Where the characters of a text are read from (ElidingInput), so that the
// reader's handler may move the place past a value it reads through.
struct LongText;
struct TextFeed {
  std::string_view text;
  std::vector<LongText>* longs = nullptr;
  std::size_t next = 0;  // the first long text not yet reached
  std::size_t at = 0;    // the character the reader takes next
  class JsonListSax* sax = nullptr;
};

// The place of the bracket `close` that ends the list or object whose
// content goes on at `at` (just opened, or after a value when `afterValue`),
// that content checked as the JSON reader checks it, nested at most
// `maxOpen` lists and objects deep, that one included; none when it is not
// JSON or nests deeper, or holds a number the reader might find too large.
std::optional<std::size_t> closingBracket(std::string_view text, std::size_t at, char close,
                                          bool afterValue, std::size_t maxOpen);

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

  // With `single`, the text's value itself is the element: it is read as a
  // list of one, and a refusal ends the reading.
  JsonListSax(const JsonListLimits* limits, const Element& element, const Refused* refused,
              bool single = false)
      : limits_(limits), element_(element), refused_(refused), single_(single) {
    if (single_) {
      depth_ = 1;
      isList_ = true;
    }
  }

  void readFrom(TextFeed* feed) { feed_ = feed; }
  bool isList() const { return isList_; }
  // A single value was refused.
  bool stopped() const { return stopped_; }

  bool null() { return value(Json(nullptr), 0); }
  bool boolean(bool v) { return value(Json(v), 0); }
  // After a number the JSON reader holds the character that ended it: the
  // place is not moved then.
  bool number_integer(number_integer_t v) {
    if (wantsId()) refusedId_ = v;
    return value(Json(v), 0, false, false);
  }
  bool number_unsigned(number_unsigned_t v) {
    if (wantsId() && v <= number_unsigned_t(std::numeric_limits<std::int64_t>::max())) {
      refusedId_ = std::int64_t(v);
    }
    return value(Json(v), 0, false, false);
  }
  bool number_float(number_float_t v, const string_t&) { return value(Json(v), 0, false, false); }
  bool string(string_t& v) {
    const std::size_t length = takeLong(v);
    return value(Json(std::move(v)), length, true);
  }
  bool binary(binary_t& v) { return value(Json::binary(v), v.size()); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    const std::size_t length = takeLong(k);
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
      memory_ += kEntryMemory + length;
    }
    if (object.shape) {
      slot_ = &(*object.value)[std::move(k)];  // a few keys: a short search
    } else {
      if (limits_) memory_ += kIndexMemory;
      slot_ = &entry(object, std::move(k));
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // A long text about to be read (`raw` as written, `length` bytes once
  // decoded): one that is not needed (read through or not taken, a key no
  // type takes, one whose measure drops the element) is never built, its
  // length standing for it; one that is needed is decoded here at its size.
  // Its string or key event comes with the empty text in its place.
  void longText(std::string_view raw, std::size_t length, bool isKey) {
    bool unneeded = !isList_ || skipping();
    if (!unneeded && isKey) {
      unneeded = !building() || (limits_ && stack_.back().shape);
    } else if (!unneeded) {
      const Role role = peekRole();
      unneeded = role.kind == Role::skip;
      if (!unneeded && limits_) {
        std::size_t stored = stored_;
        std::size_t memory = memory_;
        count(role, Json::value_t::string, length, stored, memory);
        unneeded = stored >= limits_->maxStored || memory > limits_->maxMemory;
      }
    }
    elided_ = true;
    elidedLength_ = length;
    longValue_ = string_t();
    if (!unneeded) {
      longValue_.reserve(length);
      appendDecoded(raw, longValue_);
    }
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
  // The keys of an object read untyped, by their hash: a key is found
  // without a search through the others.
  using KeyIndex = std::unordered_multimap<std::size_t, std::size_t>;
  struct Frame {
    Json* value;
    const JsonShape* shape = nullptr;  // an object of a known type
    Role element;                      // a list: the part of its elements
    std::size_t hint = 0;              // the next key expected
    std::unique_ptr<KeyIndex> keys;    // an object of no known type
  };

  // The value of key k in an untyped object, added last when new; a repeated
  // key keeps its place, as the DOM parser keeps it.
  static Json& entry(Frame& object, string_t&& k) {
    auto& members = static_cast<Json::object_t::Container&>(object.value->get_ref<Json::object_t&>());
    if (!object.keys) object.keys = std::make_unique<KeyIndex>();
    const std::size_t hash = std::hash<std::string_view>{}(k);
    for (auto [at, end] = object.keys->equal_range(hash); at != end; ++at) {
      if (members[at->second].first == k) return members[at->second].second;
    }
    object.keys->emplace(hash, members.size());
    members.emplace_back(std::move(k), Json());
    return members.back().second;
  }

  // Whether a list or object (`type`) can only fail the reading of a value
  // playing `role`: a field that takes a scalar or a text, an integer, an
  // object where a list is due and the other way round.
  static bool mismatched(const Role& role, Json::value_t type) {
    const bool list = type == Json::value_t::array;
    switch (role.kind) {
      case Role::scalar:
      case Role::text:
      case Role::integerElement:
        return true;
      case Role::record:
      case Role::object:
      case Role::objectElement:
        return list;
      case Role::list:
        return !list;
      default:
        return false;
    }
  }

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

  // The text of a string or key event: a long one read beforehand takes the
  // place of the empty text; its length.
  std::size_t takeLong(string_t& text) {
    if (!std::exchange(elided_, false)) return text.size();
    text = std::move(longValue_);
    longValue_ = string_t();
    return elidedLength_;
  }

  // The part of the value about to be read, left in place.
  Role peekRole() const {
    if (!limits_) return Role{};
    if (stack_.empty()) {
      return limits_->record ? Role{Role::record, JsonShape::Value::object, limits_->record}
                             : Role{};
    }
    const Frame& parent = stack_.back();
    if (parent.value->is_array()) return elementRole(parent.element);
    return role_;
  }

  // The part of the value now read; the list's elements at depth 1.
  Role nextRole() {
    const Role role = peekRole();
    if (limits_ && !stack_.empty() && !stack_.back().value->is_array()) role_ = Role{};
    return role;
  }

  // Counts what a value of `type` (a string of `length` bytes) takes in its
  // part; false when the element is to be dropped.
  bool measure(const Role& role, Json::value_t type, std::size_t length) {
    count(role, type, length, stored_, memory_);
    if (stored_ >= limits_->maxStored) return refuse(JsonRefusal::storedForm);
    if (memory_ > limits_->maxMemory) return refuse(JsonRefusal::memory);
    return true;
  }
  // Adds what a value of `type` takes in its part to the two sums.
  void count(const Role& role, Json::value_t type, std::size_t length, std::size_t& stored,
             std::size_t& memory) const {
    using T = Json::value_t;
    const bool container = type == T::object || type == T::array;
    const bool text = type == T::string;
    if (!stack_.empty() && stack_.back().value->is_array()) memory += kValueMemory;
    if (container || text || type == T::binary) memory += kBlockMemory + length;
    switch (role.kind) {
      case Role::record:
        if (type == T::object) {
          stored += role.shape->storedSize;
          memory += role.shape->builtSize;
        }
        break;
      case Role::text:
        if (text) {
          stored += kOffsetBytes + length;
          memory += kTextMemory + length;
        }
        break;
      case Role::object:
      case Role::objectElement:
        // A null element of an object list is built as an empty object.
        if (type == T::object || (role.kind == Role::objectElement && type == T::null)) {
          stored += kOffsetBytes + role.shape->storedSize;
          memory += role.shape->builtSize;
        } else if (role.kind == Role::objectElement) {
          stored += kOffsetBytes;
        }
        break;
      case Role::list:
        if (type == T::array) stored += kOffsetBytes;
        break;
      case Role::textElement:
        stored += kOffsetBytes + (text ? length : 0);
        memory += kTextMemory + (text ? length : 0);
        break;
      case Role::integerElement:
        stored += kIntegerBytes;
        memory += kIntegerBytes;
        break;
      default:
        break;
    }
  }

  // Drops the element being built; the rest of it is read through.
  bool refuse(JsonRefusal why) {
    if (single_) {
      stopped_ = true;
      return false;
    }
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
    skipKinds_.clear();
    for (const Frame& frame : stack_) skipKinds_.push_back(frame.value->is_array() ? ']' : '}');
    if (opening_) skipKinds_.push_back(*opening_);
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

  // While a value is read through, the place moves to the bracket that ends
  // the innermost list or object open in it, its content checked there and
  // never handed to the JSON reader (whose lexer keeps every character it
  // reads between two texts or numbers); not past the rest of a refused
  // element, whose "id" is still looked for.
  void readThrough(bool afterValue) {
    if (!feed_ || !skipping() || skipKinds_.empty()) return;
    if (refused() && depth_ <= 2) return;
    const std::size_t open = std::size_t(depth_ - (single_ ? 1 : 0));
    const std::size_t maxOpen = open > std::size_t(kMaxJsonDepth) ? 0 : kMaxJsonDepth - open + 1;
    if (const auto close =
            closingBracket(feed_->text, feed_->at, skipKinds_.back(), afterValue, maxOpen)) {
      feed_->at = *close;
    }
  }
  void finishRefusal() {
    if (refused_) (*refused_)(refusedId_, *refusal_);
    refusal_.reset();
    refusedId_.reset();
    idNext_ = false;
    stored_ = memory_ = 0;
  }

  bool open(Json::value_t type) {
    if (++depth_ - (single_ ? 1 : 0) > kMaxJsonDepth) return false;
    if (depth_ == 1) {
      isList_ = type == Json::value_t::array;
      return true;
    }
    const char closer = type == Json::value_t::array ? ']' : '}';
    if (skipping()) {
      skipKinds_.push_back(closer);
      readThrough(false);
      return true;
    }
    if (!isList_) return true;
    const Role role = nextRole();
    if (role.kind == Role::skip) {
      skipFrom_ = depth_;
      skipKinds_.assign(1, closer);
      readThrough(false);
      return true;
    }
    opening_ = closer;
    const bool kept = !limits_ || measure(role, type, 0);
    opening_.reset();
    if (!kept) {
      readThrough(false);
      return !stopped_;
    }
    if (mismatched(role, type)) {
      // Its reading fails whatever it holds: an empty one of its kind stands
      // for it, and its content is read through unbuilt.
      place(Json(type));
      handAfterSkip_ = stack_.empty();
      skipFrom_ = depth_;
      skipKinds_.assign(1, closer);
      readThrough(false);
      return true;
    }
    Frame frame{place(Json(type))};
    if (role.kind == Role::record || role.kind == Role::object ||
        role.kind == Role::objectElement) {
      frame.shape = role.shape;
    } else if (role.kind == Role::list) {
      frame.element = role;
    }
    stack_.push_back(std::move(frame));
    return true;
  }
  bool close() {
    const bool skipped = skipping();
    --depth_;
    if (skipped) {
      if (!skipKinds_.empty()) skipKinds_.pop_back();
      if (depth_ < skipFrom_) {
        skipFrom_ = 0;
        skipKinds_.clear();
        if (refused()) {
          finishRefusal();
        } else if (std::exchange(handAfterSkip_, false)) {
          hand();
        }
      } else {
        readThrough(true);
      }
      return true;
    }
    if (depth_ == 0 || !isList_) return true;
    stack_.pop_back();
    if (stack_.empty()) hand();
    return true;
  }
  bool value(Json&& v, std::size_t length, bool text = false, bool movable = true) {
    if (depth_ == 0) {
      isList_ = false;  // a lone value
      return true;
    }
    if (skipping()) {
      if (movable) readThrough(true);
      return true;
    }
    if (!isList_) return true;
    const Role role = nextRole();
    if (role.kind == Role::skip) return true;
    if (limits_ && !measure(role, text ? Json::value_t::string : v.type(), length)) {
      if (movable) readThrough(true);
      return !stopped_;
    }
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
  bool single_ = false;
  bool stopped_ = false;
  bool handAfterSkip_ = false;  // the element is an empty stand-in, read through
  TextFeed* feed_ = nullptr;
  std::vector<char> skipKinds_;      // the brackets ending what is open in a value read through
  std::optional<char> opening_;      // the bracket of the list or object being opened
  bool elided_ = false;          // the text now read was read beforehand
  std::size_t elidedLength_ = 0;  // its length
  string_t longValue_;            // it, when needed
};

// Texts this long or longer are looked at before they are read, so that one
// that is not needed is never built and one that is needed is built once, at
// its size (JsonListSax::longText).
constexpr std::size_t kLongText = std::size_t{1} << 20;

// A long text of a JSON text: the places of its quotes, its decoded length,
// and whether it is a key.
struct LongText {
  std::size_t open = 0;
  std::size_t close = 0;
  std::size_t decoded = 0;
  bool isKey = false;
};

std::optional<unsigned> hexUnit(const char* p) {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    v <<= 4;
    if (c >= '0' && c <= '9') {
      v |= unsigned(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v |= unsigned(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      v |= unsigned(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

// The UTF-8 length of a JSON text's content, none when the JSON reader
// would refuse it (a control character, a bad escape, a lone surrogate,
// malformed UTF-8).
std::optional<std::size_t> decodedLength(std::string_view raw) {
  std::size_t out = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  const auto* end = p + raw.size();
  const auto continuation = [&](const unsigned char* at, unsigned char low, unsigned char high) {
    return at < end && *at >= low && *at <= high;
  };
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x20) return std::nullopt;
    if (c < 0x80 && c != '\\') {
      ++p;
      ++out;
      continue;
    }
    if (c == '\\') {
      if (end - p < 2) return std::nullopt;
      const char e = char(p[1]);
      if (e != 'u') {
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return std::nullopt;
        p += 2;
        ++out;
        continue;
      }
      if (end - p < 6) return std::nullopt;
      const auto unit = hexUnit(reinterpret_cast<const char*>(p + 2));
      if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return std::nullopt;
      p += 6;
      if (*unit >= 0xD800 && *unit <= 0xDBFF) {
        if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return std::nullopt;
        const auto low = hexUnit(reinterpret_cast<const char*>(p + 2));
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
        p += 6;
        out += 4;
      } else {
        out += *unit < 0x80 ? 1 : *unit < 0x800 ? 2 : 3;
      }
      continue;
    }
    // UTF-8 as the JSON reader takes it.
    std::size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      n = continuation(p + 1, 0x80, 0xBF) ? 2 : 0;
    } else if (c == 0xE0) {
      n = continuation(p + 1, 0xA0, 0xBF) && continuation(p + 2, 0x80, 0xBF) ? 3 : 0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      n = continuation(p + 1, 0x80, 0xBF) && continuation(p + 2, 0x80, 0xBF) ? 3 : 0;
    } else if (c == 0xED) {
      n = continuation(p + 1, 0x80, 0x9F) && continuation(p + 2, 0x80, 0xBF) ? 3 : 0;
    } else if (c == 0xF0) {
      n = continuation(p + 1, 0x90, 0xBF) && continuation(p + 2, 0x80, 0xBF) &&
                  continuation(p + 3, 0x80, 0xBF)
              ? 4
              : 0;
    } else if (c >= 0xF1 && c <= 0xF3) {
      n = continuation(p + 1, 0x80, 0xBF) && continuation(p + 2, 0x80, 0xBF) &&
                  continuation(p + 3, 0x80, 0xBF)
              ? 4
              : 0;
    } else if (c == 0xF4) {
      n = continuation(p + 1, 0x80, 0x8F) && continuation(p + 2, 0x80, 0xBF) &&
                  continuation(p + 3, 0x80, 0xBF)
              ? 4
              : 0;
    }
    if (n == 0) return std::nullopt;
    p += n;
    out += n;
  }
  return out;
}

void appendUtf8(unsigned cp, std::string& out) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void appendDecoded(std::string_view raw, std::string& out) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  while (p < end) {
    const char* escape = static_cast<const char*>(std::memchr(p, '\\', std::size_t(end - p)));
    if (!escape) escape = end;
    out.append(p, escape);
    p = escape;
    if (p == end) break;
    const char e = p[1];
    p += 2;
    switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned cp = *hexUnit(p);
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*hexUnit(p + 2) - 0xDC00);
          p += 6;
        }
        appendUtf8(cp, out);
        break;
      }
      default:  // '"', '\\', '/'
        out += e;
        break;
    }
  }
}

// The long texts of a JSON text, in order; those the JSON reader would refuse
// are left to it.
std::vector<LongText> longTexts(std::string_view text) {
  std::vector<LongText> out;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p < end) {
    if (*p != '"') {
      ++p;
      continue;
    }
    const char* const open = p++;
    while (p < end && *p != '"') p += *p == '\\' ? 2 : 1;
    if (p >= end) break;
    const std::size_t length = std::size_t(p - open - 1);
    if (length >= kLongText) {
      if (const auto decoded = decodedLength(std::string_view(open + 1, length))) {
        const char* next = p + 1;
        while (next < end && (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r')) ++next;
        out.push_back({std::size_t(open - begin), std::size_t(p - begin), *decoded,
                       next < end && *next == ':'});
      }
    }
    ++p;
  }
  return out;
}

// The characters of a JSON text as the JSON reader takes them, from the
// feed's place: the content of each long text left out (read as the empty
// text), the reader's handler given it beforehand (JsonListSax::longText),
// and what the handler reads through passed over.
class ElidingInput {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  ElidingInput(TextFeed* feed, bool end) : feed_(feed), end_(end) {}
  char operator*() const { return feed_->text[feed_->at]; }
  ElidingInput& operator++() {
    TextFeed& f = *feed_;
    ++f.at;
    std::vector<LongText>& longs = *f.longs;
    while (f.next < longs.size() && longs[f.next].open + 1 < f.at) ++f.next;
    if (f.next < longs.size() && longs[f.next].open + 1 == f.at) {
      const LongText& t = longs[f.next++];
      f.sax->longText(f.text.substr(t.open + 1, t.close - t.open - 1), t.decoded, t.isKey);
      f.at = t.close;
    }
    return *this;
  }
  bool operator==(const ElidingInput& other) const { return atEnd() == other.atEnd(); }
  bool operator!=(const ElidingInput& other) const { return atEnd() != other.atEnd(); }

 private:
  bool atEnd() const { return end_ || feed_->at >= feed_->text.size(); }
  TextFeed* feed_;
  bool end_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::size_t> closingBracket(std::string_view text, std::size_t at, char close,
                                          bool afterValue, std::size_t maxOpen) {
  if (maxOpen == 0) return std::nullopt;
  const std::size_t n = text.size();
  std::size_t p = at;
  const auto space = [&] {
    while (p < n && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r')) ++p;
  };
  const auto string = [&] {
    if (p >= n || text[p] != '"') return false;
    std::size_t q = p + 1;
    while (q < n && text[q] != '"') q += text[q] == '\\' ? 2 : 1;
    if (q >= n || !decodedLength(text.substr(p + 1, q - p - 1))) return false;
    p = q + 1;
    return true;
  };
  // A number of the JSON grammar whose value the reader surely takes (none
  // of 10^308 or more, which it may find too large).
  const auto number = [&] {
    if (text[p] == '-') ++p;
    if (p >= n || !isDigit(text[p])) return false;
    bool nonzero = false;  // a digit other than 0 was met
    long lead = 0;         // the power of ten of the first such digit
    if (text[p] == '0') {
      ++p;
    } else {
      const std::size_t integer = p;
      while (p < n && isDigit(text[p])) ++p;
      nonzero = true;
      lead = long(p - integer) - 1;
    }
    if (p < n && text[p] == '.') {
      const std::size_t fraction = ++p;
      while (p < n && isDigit(text[p])) {
        if (!nonzero && text[p] != '0') {
          nonzero = true;
          lead = -long(p - fraction) - 1;
        }
        ++p;
      }
      if (p == fraction) return false;
    }
    long exponent = 0;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
      ++p;
      bool negative = false;
      if (p < n && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
      const std::size_t digits = p;
      for (; p < n && isDigit(text[p]); ++p) {
        if (p - digits < 7) exponent = exponent * 10 + (text[p] - '0');
      }
      if (p == digits || p - digits > 6) return false;
      if (negative) exponent = -exponent;
    }
    return !nonzero || lead + exponent < 308;
  };
  const auto literal = [&](std::string_view word) {
    if (text.substr(p, word.size()) != word) return false;
    p += word.size();
    return true;
  };
  std::vector<char> open{close};
  bool opened = !afterValue;  // a member may come, or the bracket
  for (;;) {
    space();
    if (p >= n) return std::nullopt;
    if (text[p] == open.back()) {
      open.pop_back();
      if (open.empty()) return p;
      ++p;
      opened = false;
      continue;
    }
    if (!opened) {
      if (text[p] != ',') return std::nullopt;
      ++p;
      space();
      if (p >= n) return std::nullopt;
    }
    opened = false;
    if (open.back() == '}') {
      if (!string()) return std::nullopt;
      space();
      if (p >= n || text[p] != ':') return std::nullopt;
      ++p;
      space();
      if (p >= n) return std::nullopt;
    }
    const char c = text[p];
    if (c == '[' || c == '{') {
      if (open.size() >= maxOpen) return std::nullopt;
      open.push_back(c == '[' ? ']' : '}');
      ++p;
      opened = true;
    } else if (c == '"') {
      if (!string()) return std::nullopt;
    } else if (c == 't' || c == 'f' || c == 'n') {
      if (!literal(c == 't' ? "true" : c == 'f' ? "false" : "null")) return std::nullopt;
    } else if (c == '-' || isDigit(c)) {
      if (!number()) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
}

// Reads `text` into the handler, its long texts looked at first.
bool parse(std::string_view text, JsonListSax& sax) {
  std::vector<LongText> longs = longTexts(text);
  TextFeed feed{text, &longs, 0, 0, &sax};
  sax.readFrom(&feed);
  return Json::sax_parse(ElidingInput(&feed, false), ElidingInput(&feed, true), &sax);
}

}  // namespace

JsonRead readJsonValue(std::string_view text, const JsonListLimits* limits, Json& out) {
  bool handed = false;
  const JsonListSax::Element each = [&](Json&& e, std::size_t) {
    out = std::move(e);
    handed = true;
  };
  JsonListSax sax(limits, each, nullptr, true);
  const bool read = parse(text, sax);
  if (sax.stopped()) {
    out = Json();
    return JsonRead::refused;
  }
  if (!read || !handed) {
    out = Json(Json::value_t::discarded);
    return JsonRead::unreadable;
  }
  return JsonRead::value;
}

bool readJsonList(std::string_view text, const std::function<void(Json&&)>& element,
                  bool& isList) {
  const JsonListSax::Element each = [&](Json&& e, std::size_t) { element(std::move(e)); };
  JsonListSax sax(nullptr, each, nullptr);
  const bool read = parse(text, sax);
  isList = sax.isList();
  return read;
}

bool readJsonList(
    std::string_view text, const JsonListLimits& limits,
    const std::function<void(Json&&, std::size_t memory)>& element,
    const std::function<void(std::optional<std::int64_t> id, JsonRefusal why)>& refused,
    bool& isList) {
  JsonListSax sax(&limits, element, &refused);
  const bool read = parse(text, sax);
  isList = sax.isList();
  return read;
}

}  // namespace zelvora
