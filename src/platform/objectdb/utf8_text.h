#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers of the stored-object format.
//
// Texts handed to the writer may carry surrogates encoded on their own
// (ED A0..BF xx, as a lone UTF-16 surrogate comes out of a lenient encoder) or
// other malformed bytes. The writer stores the sanitised form: a high/low pair
// joined into one 4-byte character, every other surrogate and every maximal
// malformed sequence replaced by U+FFFD. The stored form is never longer than
// three bytes per UTF-16 code unit, so size estimates hold.
namespace zelvora::objectdb::utf8 {

// UTF-16 code units of the text as the writer stores it (exact for valid UTF-8).
std::size_t utf16Length(std::string_view text);

// Strict check: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValid(std::string_view text);

// Byte length of the sanitised form.
std::size_t sanitizedLength(std::string_view text);

// Writes the sanitised form to out (room for sanitizedLength bytes); returns its length.
std::size_t writeSanitized(std::string_view text, char* out);

// Simple Unicode case folding of valid UTF-8, appended to out; throws FormatError
// for malformed text.
void appendFolded(std::string_view text, std::string& out);
std::string folded(std::string_view text);

}  // namespace zelvora::objectdb::utf8
