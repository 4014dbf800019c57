/*
 * Makes texts fit for a spreadsheet cell and lets a workbook appear under its final name only once
 * complete. A writer gets a path from xlsxScratchPath, fills and closes the workbook there, then
 * calls xlsxPublish to rename or remove it. writeXlsxSheet follows this course for rows of mixed
 * cells.
 */
#include "output/xlsx_sheet.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "core/utf8.h"

namespace zelvora::output {
namespace {

bool allowedInXml(char32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp != 0xFFFE && cp != 0xFFFF;
}

}  // namespace

std::string_view xlsxCellText(std::string_view text, std::string& scratch) {
  // UTF-8 never has fewer bytes than UTF-16 has units, so a byte count within the limit is enough
  // here. A byte from 0x80 up sends the text to the decoding loop.
  bool plain = text.size() <= kXlsxMaxCellUnits;
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    plain = c < 0x80 && allowedInXml(c);
  }
  if (plain) return text;
  scratch.clear();
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [cp, length] = utf8At(text, i);
    if (length == 0) {
      ++i;  // not UTF-8: dropped
      continue;
    }
    if (allowedInXml(cp)) {
      // Characters from U+10000 up take two units: at 32766 units one more would make 32768, so
      // the text ends before it.
      const std::size_t width = cp >= 0x10000 ? 2 : 1;
      if (units + width > kXlsxMaxCellUnits) break;
      units += width;
      scratch.append(text.substr(i, length));
    }
    i += length;
  }
  return scratch;
}

std::string xlsxScratchPath(const std::string& path) {
  const std::filesystem::path target(path);
  std::random_device device;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(device()));
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += tag;
    name += ".part";
    // Staying in the target's directory keeps the later rename within one directory.
    const std::filesystem::path scratch = target.parent_path() / name;
    // Made new (never an existing file or link); the umask gives its mode.
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return scratch.string();
    }
    // Only a name already taken is worth another tag; other errors end the attempts.
    if (errno != EEXIST) break;
  }
  return {};
}

bool xlsxPublish(const std::string& scratch, const std::string& path, bool written) {
  if (written && ::rename(scratch.c_str(), path.c_str()) == 0) return true;
  ::unlink(scratch.c_str());
  // False only after a failed rename. A caller that passed `written` as false gets true and must
  // report its own failure.
  return !written;
}

bool writeXlsxSheet(const std::string& path, const std::string& sheetName,
                    const std::vector<std::vector<XlsxCell>>& rows) {
  const std::string scratch = xlsxScratchPath(path);
  if (scratch.empty()) return false;
  lxw_workbook* book = workbook_new(scratch.c_str());
  if (book == nullptr) {
    xlsxPublish(scratch, path, false);
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
  bool ok = sheet != nullptr;
  std::string cleaned;
  for (std::size_t r = 0; ok && r < rows.size(); ++r) {
    for (std::size_t c = 0; ok && c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const XlsxCell& cell = rows[r][c];
      // An empty cell matches neither branch and is left unwritten.
      if (const auto* number = std::get_if<double>(&cell)) {
        ok = worksheet_write_number(sheet, row, col, *number, nullptr) == LXW_NO_ERROR;
      } else if (const auto* text = std::get_if<std::string>(&cell)) {
        ok = worksheet_write_string(sheet, row, col, xlsxCellText(*text, cleaned).data(),
                                    nullptr) == LXW_NO_ERROR;
      }
    }
  }
  // The close stands first so that it runs, and frees the workbook, even when `ok` is already
  // false.
  ok = workbook_close(book) == LXW_NO_ERROR && ok;
  return xlsxPublish(scratch, path, ok) && ok;
}

}  // namespace zelvora::output
