#include "core/json_list_reader.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/json_text.h"

namespace zelvora {
namespace {

// The SAX events of one text: the top list's elements are built as the DOM
// parser builds a value (same key order, a repeated key keeping its place and
// the last value), anything else is only read through.
class JsonListSax {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit JsonListSax(const std::function<void(Json&&)>& element) : element_(element) {}

  bool isList() const { return isList_; }

  bool null() { return value(Json(nullptr)); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(number_integer_t v) { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return value(Json(v)); }
  bool string(string_t& v) { return value(Json(std::move(v))); }
  bool binary(binary_t& v) { return value(Json::binary(v)); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    if (building()) slot_ = &(*stack_.back())[std::move(k)];
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  // Inside an element of the top list (depth 1 is the list itself).
  bool building() const { return isList_ && depth_ >= 2; }

  bool open(Json::value_t type) {
    if (++depth_ > kMaxJsonDepth) return false;
    if (depth_ == 1) {
      isList_ = type == Json::value_t::array;
      return true;
    }
    if (isList_) stack_.push_back(place(Json(type)));
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ == 0 || !isList_) return true;
    stack_.pop_back();
    if (stack_.empty()) hand();
    return true;
  }
  bool value(Json&& v) {
    if (depth_ == 0) {
      isList_ = false;  // a lone value
    } else if (isList_) {
      place(std::move(v));
      if (stack_.empty()) hand();
    }
    return true;
  }
  // Puts v where the element being built expects its next value.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      current_ = std::move(v);
      return &current_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      // No value is added to a list while one of its elements is open.
      parent.push_back(std::move(v));
      return &parent.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  void hand() {
    element_(std::move(current_));
    current_ = Json();
  }

  const std::function<void(Json&&)>& element_;
  int depth_ = 0;
  bool isList_ = false;
  Json current_;
  std::vector<Json*> stack_;  // the open lists and objects of the element
  Json* slot_ = nullptr;      // the value of the object key just read
};

}  // namespace

bool readJsonList(std::string_view text, const std::function<void(Json&&)>& element,
                  bool& isList) {
  JsonListSax sax(element);
  const bool read = Json::sax_parse(text, &sax);
  isList = sax.isList();
  return read;
}

}  // namespace zelvora
