#pragma once

namespace zelvora {

// The kind of keyboard a text field asks for. The plain and the decimal number
// kinds also filter what is typed or pasted (digits and points).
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
