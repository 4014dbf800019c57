#include "output/xlsx_sheet.h"

#include <xlsxwriter.h>

namespace zelvora::output {

bool writeXlsxSheet(const std::string& path, const std::string& sheetName,
                    const std::vector<std::vector<XlsxCell>>& rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
  bool ok = sheet != nullptr;
  for (std::size_t r = 0; ok && r < rows.size(); ++r) {
    for (std::size_t c = 0; ok && c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const XlsxCell& cell = rows[r][c];
      if (const auto* number = std::get_if<double>(&cell)) {
        ok = worksheet_write_number(sheet, row, col, *number, nullptr) == LXW_NO_ERROR;
      } else if (const auto* text = std::get_if<std::string>(&cell)) {
        ok = worksheet_write_string(sheet, row, col, text->c_str(), nullptr) == LXW_NO_ERROR;
      }
    }
  }
  return workbook_close(book) == LXW_NO_ERROR && ok;
}

}  // namespace zelvora::output
