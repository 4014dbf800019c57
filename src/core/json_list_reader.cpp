#include "core/json_list_reader.h"

#include <boost/json/basic_parser_impl.hpp>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json_text.h"

namespace zelvora {

void JsonShape::index() {
  byName.resize(keys.size());
  longestKey = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    byName[i] = static_cast<std::uint16_t>(i);
    longestKey = std::max(longestKey, keys[i].name.size());
  }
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
// An object read untyped finds its keys by their hash from this many on.
constexpr std::size_t kIndexedKeys = 16;
// A text this long or longer that comes in parts takes its room at once.
constexpr std::size_t kLongText = std::size_t{64} << 10;

// A decimal as the JSON library reads one (strtod), whatever the program's
// locale: correctly rounded, and where it is out of a double's range, the
// value strtod gives (zero or the least, or infinite).
double readDecimal(std::string_view raw) {
  double v = 0;
  const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
  if (error == std::errc() && end == raw.data() + raw.size()) return v;
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  char small[64];
  std::string large;
  const char* s = small;
  if (raw.size() < sizeof small) {
    std::memcpy(small, raw.data(), raw.size());
    small[raw.size()] = '\0';
  } else {
    large.assign(raw);
    s = large.c_str();
  }
  return strtod_l(s, nullptr, c);
}

// The events of one JSON text, from the streaming parser: the top list's
// elements are built as the DOM parser builds a value (same key order, a
// repeated key keeping its place and the last value, the same kinds of
// numbers), anything else is only read through, its texts never gathered.
// With limits, elements are measured as they are built (a repeated key
// counts each of its values), a text as its parts come.
class ReplyReader {
 public:
  using string_t = Json::string_t;
  using string_view = boost::json::string_view;
  using error_code = boost::json::error_code;
  using Element = std::function<void(Json&&, std::size_t)>;
  using Refused = std::function<void(std::optional<std::int64_t>, JsonRefusal)>;

  static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

  // With `single`, the text's value itself is the element: it is read as a
  // list of one, and a refusal ends the reading.
  ReplyReader(const JsonListLimits* limits, const Element& element, const Refused* refused,
              bool single)
      : limits_(limits), element_(element), refused_(refused), single_(single) {
    if (single_) {
      depth_ = 1;
      isList_ = true;
    }
  }

  // The whole text read, where a text's first part may be found.
  void readFrom(std::string_view text) { input_ = text; }
  // Every list or object of an element is read through, never built.
  void checkOnly() { checkOnly_ = true; }
  bool isList() const { return isList_; }
  // A single value was refused.
  bool stopped() const { return stopped_; }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_array_begin(error_code&) { return open(Json::value_t::array); }
  bool on_array_end(std::size_t, error_code&) { return close(); }
  bool on_object_begin(error_code&) { return open(Json::value_t::object); }
  bool on_object_end(std::size_t, error_code&) { return close(); }
  bool on_string_part(string_view s, std::size_t n, error_code&) {
    textPart(s, n, false, false);
    return true;
  }
  bool on_string(string_view s, std::size_t n, error_code&) {
    textPart(s, n, false, true);
    textStarted_ = false;
    // A text not gathered is never placed: only measured, or passed over.
    return textWanted_ ? value(Json(takeText()), n, true) : value(Json(), n, true);
  }
  bool on_key_part(string_view s, std::size_t n, error_code&) {
    textPart(s, n, true, false);
    return true;
  }
  bool on_key(string_view s, std::size_t n, error_code&) {
    textPart(s, n, true, true);
    textStarted_ = false;
    return key(takeText(), n);
  }
  bool on_number_part(string_view, error_code&) { return true; }
  // An integer written with a sign is signed, one without unsigned, as the
  // DOM parser reads them.
  bool on_int64(std::int64_t v, string_view raw, error_code&) {
    if (raw.empty() || raw.front() != '-') return unsignedNumber(std::uint64_t(v));
    if (wantsId()) refusedId_ = v;
    return value(Json(v), 0);
  }
  bool on_uint64(std::uint64_t v, string_view, error_code&) { return unsignedNumber(v); }
  // Read again from its text, as the DOM parser reads it; one too large for
  // a double fails the reading, as there.
  bool on_double(double, string_view raw, error_code&) {
    const double v = readDecimal(std::string_view(raw.data(), raw.size()));
    if (!std::isfinite(v)) return false;
    return value(Json(v), 0);
  }
  bool on_bool(bool v, error_code&) { return value(Json(v), 0); }
  bool on_null(error_code&) { return value(Json(nullptr), 0); }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }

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
  // The keys of an object read untyped, by their hash: open addressing over
  // their places, so that a key is found without a search through the others.
  struct KeyIndex {
    std::vector<std::uint64_t> table;   // a hash's upper half, then the place + 1; 0 when free
    std::size_t used = 0;
  };
  struct Frame {
    Json* value;
    const JsonShape* shape = nullptr;  // an object of a known type
    Role element;                      // a list: the part of its elements
    std::size_t hint = 0;              // the next key expected
    std::unique_ptr<KeyIndex> keys;    // an object of no known type, once it has many keys
  };

  using Members = Json::object_t::Container;
  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
  // The slot of the key hashed `hash`: its own, or the free one it would take.
  static std::uint64_t& slotOf(KeyIndex& index, const Members& members, std::string_view key,
                               std::size_t hash) {
    const std::size_t mask = index.table.size() - 1;
    const std::uint64_t tag = std::uint64_t(hash) >> 32;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      std::uint64_t& slot = index.table[i];
      if (slot == 0 || ((slot >> 32) == tag && members[(slot & 0xFFFFFFFFu) - 1].first == key)) {
        return slot;
      }
    }
  }
  // Room for one key more, the table at most half full.
  static void makeRoom(KeyIndex& index, const Members& members) {
    if ((index.used + 1) * 2 <= index.table.size()) return;
    index.table.assign(std::max<std::size_t>(64, index.table.size() * 2), 0);
    for (std::size_t place = 0; place < members.size(); ++place) {
      const std::size_t hash = hashOf(members[place].first);
      slotOf(index, members, members[place].first, hash) =
          (std::uint64_t(hash) >> 32 << 32) | (place + 1);
    }
  }

  // The value of key k in an untyped object, added last when new; a repeated
  // key keeps its place, as the DOM parser keeps it.
  static Json& entry(Frame& object, string_t&& k) {
    auto& members = static_cast<Members&>(object.value->get_ref<Json::object_t&>());
    if (!object.keys) {
      for (auto& member : members) {
        if (member.first == k) return member.second;
      }
      if (members.size() + 1 < kIndexedKeys) {
        members.emplace_back(std::move(k), Json());
        return members.back().second;
      }
      object.keys = std::make_unique<KeyIndex>();
      object.keys->used = members.size();
    }
    KeyIndex& index = *object.keys;
    makeRoom(index, members);
    const std::size_t hash = hashOf(k);
    std::uint64_t& slot = slotOf(index, members, k, hash);
    if (slot != 0) return members[(slot & 0xFFFFFFFFu) - 1].second;
    slot = (std::uint64_t(hash) >> 32 << 32) | (members.size() + 1);
    ++index.used;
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

  // The text gathered, left empty.
  string_t takeText() { return std::exchange(text_, string_t()); }

  // A part of a text or key (`n` bytes so far): gathered while it may be
  // needed, dropped as soon as it cannot be. A long text that comes in parts
  // (it has escapes) takes at once the room of its raw form, found from its
  // first part where that is the reply's own bytes, rather than growing.
  void textPart(string_view s, std::size_t n, bool isKey, bool last) {
    if (!textStarted_) {
      textStarted_ = true;
      textWanted_ = true;
      const bool inInput = !input_.empty() && s.data() >= input_.data() &&
                           s.data() < input_.data() + input_.size();
      textAt_ = inInput && !last ? s.data() : nullptr;
    }
    if (textWanted_ && !(isKey ? keyWanted(n) : textWanted(n))) {
      textWanted_ = false;
      text_ = string_t();
    }
    if (!textWanted_) return;
    if (textAt_ && n >= kLongText && n > text_.capacity()) {
      text_.reserve(std::max(n, rawLength(textAt_)));
      textAt_ = nullptr;
    }
    text_.append(s.data(), s.size());
  }
  // The bytes from `from` to the quote that ends its text.
  std::size_t rawLength(const char* from) const {
    const char* const end = input_.data() + input_.size();
    for (const char* p = from;;) {
      const auto* quote = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
      if (!quote) return std::size_t(end - from);
      std::size_t escapes = 0;
      while (quote - escapes > from && quote[-1 - std::ptrdiff_t(escapes)] == '\\') ++escapes;
      if (escapes % 2 == 0) return std::size_t(quote - from);
      p = quote + 1;
    }
  }
  // Whether a key of `n` bytes or more is needed: one the object's type
  // takes, the refused element's "id", any key of an object read untyped
  // that the limits let be.
  bool keyWanted(std::size_t n) const {
    if (skipping()) return refused() && depth_ == 2 && n <= 2;
    if (!building()) return false;
    if (!limits_) return true;
    const Frame& object = stack_.back();
    if (object.shape) return n <= object.shape->longestKey;
    return memory_ + kEntryMemory + kIndexMemory + n <= limits_->maxMemory;
  }
  // Whether a text of `n` bytes or more would be placed in the element.
  bool textWanted(std::size_t n) const {
    if (!isList_ || depth_ == 0 || skipping()) return false;
    const Role role = peekRole();
    if (role.kind == Role::skip) return false;
    if (!limits_) return true;
    std::size_t stored = stored_;
    std::size_t memory = memory_;
    count(role, Json::value_t::string, n, stored, memory);
    return stored < limits_->maxStored && memory <= limits_->maxMemory;
  }

  bool key(string_t&& k, std::size_t length) {
    if (skipping()) {
      idNext_ = refused() && depth_ == 2 && k == "id";
      return true;
    }
    if (!building()) return true;
    Frame& object = stack_.back();
    if (limits_) {
      if (object.shape) {
        const JsonShape::Key* known =
            length <= object.shape->longestKey ? object.shape->find(k, object.hint) : nullptr;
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
      return true;
    }
    if (limits_) {
      memory_ += kIndexMemory;
      if (memory_ > limits_->maxMemory) {
        refuse(JsonRefusal::memory);
        return !stopped_;
      }
    }
    slot_ = &entry(object, std::move(k));
    return true;
  }

  bool unsignedNumber(std::uint64_t v) {
    if (wantsId() && v <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      refusedId_ = std::int64_t(v);
    }
    return value(Json(v), 0);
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
            id->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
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
    if (skipping() || !isList_) return true;
    if (checkOnly_) {
      skipFrom_ = depth_;  // read through, checked, never built
      return true;
    }
    const Role role = nextRole();
    if (role.kind == Role::skip) {
      skipFrom_ = depth_;
      return true;
    }
    if (limits_ && !measure(role, type, 0)) return !stopped_;
    if (mismatched(role, type)) {
      // Its reading fails whatever it holds: an empty one of its kind stands
      // for it, and its content is read through unbuilt.
      place(Json(type));
      handAfterSkip_ = stack_.empty();
      skipFrom_ = depth_;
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
      if (depth_ < skipFrom_) {
        skipFrom_ = 0;
        if (refused()) {
          finishRefusal();
        } else if (std::exchange(handAfterSkip_, false)) {
          hand();
        }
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
    if (skipping() || !isList_) return true;
    const Role role = nextRole();
    if (role.kind == Role::skip) return true;
    if (limits_ && !measure(role, text ? Json::value_t::string : v.type(), length)) {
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
  bool checkOnly_ = false;
  bool stopped_ = false;
  bool handAfterSkip_ = false;  // the element is an empty stand-in, read through
  std::string_view input_;      // the text read
  string_t text_;               // the text or key being read, while it may be needed
  const char* textAt_ = nullptr;  // where it starts in input_, until its room is taken
  bool textStarted_ = false;    // a part of it came
  bool textWanted_ = false;     // it is gathered
};

using ReplyParser = boost::json::basic_parser<ReplyReader>;

boost::json::parse_options readOptions() {
  boost::json::parse_options options;
  // The reader refuses what nests deeper than kMaxJsonDepth itself.
  options.max_depth = std::size_t(kMaxJsonDepth) + 1;
  return options;
}

// Reads `text` in one pass; false when it is not JSON or the reader stopped.
bool parse(std::string_view text, ReplyParser& parser) {
  // A byte order mark is passed over, as the DOM parser passes it over.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  parser.handler().readFrom(text);
  boost::json::error_code error;
  const std::size_t read = parser.write_some(false, text.data(), text.size(), error);
  return !error && read == text.size();
}

}  // namespace

JsonRead readJsonValue(std::string_view text, const JsonListLimits* limits, Json& out) {
  bool handed = false;
  const ReplyReader::Element each = [&](Json&& e, std::size_t) {
    out = std::move(e);
    handed = true;
  };
  ReplyParser parser(readOptions(), limits, each, nullptr, true);
  const bool read = parse(text, parser);
  if (parser.handler().stopped()) {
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
  const ReplyReader::Element each = [&](Json&& e, std::size_t) { element(std::move(e)); };
  ReplyParser parser(readOptions(), nullptr, each, nullptr, false);
  const bool read = parse(text, parser);
  isList = parser.handler().isList();
  return read;
}

bool checkJsonList(std::string_view text, bool& isList) {
  const ReplyReader::Element none = [](Json&&, std::size_t) {};
  ReplyParser parser(readOptions(), nullptr, none, nullptr, false);
  parser.handler().checkOnly();
  const bool read = parse(text, parser);
  isList = parser.handler().isList();
  return read;
}

bool readJsonList(
    std::string_view text, const JsonListLimits& limits,
    const std::function<void(Json&&, std::size_t memory)>& element,
    const std::function<void(std::optional<std::int64_t> id, JsonRefusal why)>& refused,
    bool& isList) {
  ReplyParser parser(readOptions(), &limits, element, &refused, false);
  const bool read = parse(text, parser);
  isList = parser.handler().isList();
  return read;
}

}  // namespace zelvora
