#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvora::output {

// One cell of a spreadsheet: empty, a number or a UTF-8 text.
using XlsxCell = std::variant<std::monostate, double, std::string>;

// Writes a workbook of one sheet (libxlsxwriter) at path; false on failure.
bool writeXlsxSheet(const std::string& path, const std::string& sheetName,
                    const std::vector<std::vector<XlsxCell>>& rows);

// The most UTF-16 code units a cell's text may hold.
inline constexpr std::size_t kXlsxMaxCellUnits = 32767;

// A cell's text as the format holds it: the characters XML forbids (controls
// but tab, line feed and carriage return; U+FFFE and U+FFFF) and bytes that
// are not UTF-8 dropped, then shortened to kXlsxMaxCellUnits at a character's
// end. Returns `text` itself when it needs no change, else `scratch` rewritten:
// its data ends at a NUL whenever `text`'s does.
std::string_view xlsxCellText(std::string_view text, std::string& scratch);

// A new empty file beside `path` for a workbook to be written under before it
// takes `path`'s name, with the mode any new file of the user gets; empty when
// none could be made.
std::string xlsxScratchPath(const std::string& path);
// Gives the workbook written at `scratch` the name `path`, in place of any
// file there, when `written`; removes it otherwise. False when the rename failed
// (the scratch file is removed then too): nothing partial is ever left at `path`.
bool xlsxPublish(const std::string& scratch, const std::string& path, bool written);

}  // namespace zelvora::output
