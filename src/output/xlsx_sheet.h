#pragma once

#include <string>
#include <variant>
#include <vector>

namespace zelvora::output {

// One cell of a spreadsheet: empty, a number or a UTF-8 text.
using XlsxCell = std::variant<std::monostate, double, std::string>;

// Writes a workbook of one sheet (libxlsxwriter) at path; false on failure.
bool writeXlsxSheet(const std::string& path, const std::string& sheetName,
                    const std::vector<std::vector<XlsxCell>>& rows);

}  // namespace zelvora::output
