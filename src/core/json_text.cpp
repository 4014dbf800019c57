#include "core/json_text.h"

#include "core/json_list_reader.h"

namespace zelvora {

Json parseJson(std::string_view text) {
  // Built by the reader of replies: each object's keys are found by their
  // hash, so an object of many keys is read in time proportional to its size.
  Json out;
  readJsonValue(text, nullptr, out);
  return out;
}

}  // namespace zelvora
