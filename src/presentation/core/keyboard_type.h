#pragma once

namespace zelvora {

// The kind of keyboard a text field asks for. The plain number kind (no sign,
// no decimal option) also filters what is typed or pasted.
enum class KeyboardType {
  text,
  multiline,
  number,
  numberDecimal,
  numberSigned,
  phone,
  datetime,
  emailAddress,
  url,
  visiblePassword,
  name,
  streetAddress,
};

}  // namespace zelvora
