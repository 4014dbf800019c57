#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "domain/models/client.h"
#include "domain/models/depense.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/no_stored/finance_entry.h"
#include "domain/models/user_account.h"
#include "domain/prices/price_rules.h"

namespace zelvora::output {

// The rows of a sheet: their cell texts one after the other in one buffer,
// each ended by a NUL (as the writer takes them), with where each row and
// cell starts. Tens of thousands of rows cost two buffers, not a string each.
class XlsxRows {
 public:
  // Starts a new row; `add` then appends its cells in order.
  void addRow() { rowStarts_.push_back(cellStarts_.size()); }
  void add(std::string_view text) {
    cellStarts_.push_back(texts_.size());
    texts_.append(text);
    texts_.push_back('\0');
  }
  void reserve(std::size_t rows, std::size_t cells, std::size_t bytes) {
    rowStarts_.reserve(rows);
    cellStarts_.reserve(cells);
    texts_.reserve(bytes);
  }

  std::size_t size() const { return rowStarts_.size(); }
  bool empty() const { return rowStarts_.empty(); }
  std::size_t cells(std::size_t row) const {
    return (row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cellStarts_.size()) -
           rowStarts_[row];
  }
  // The NUL-ended text of a cell.
  const char* text(std::size_t row, std::size_t column) const {
    return texts_.data() + cellStarts_[rowStarts_[row] + column];
  }
  std::string_view cell(std::size_t row, std::size_t column) const {
    const std::size_t at = rowStarts_[row] + column;
    const std::size_t end = at + 1 < cellStarts_.size() ? cellStarts_[at + 1] : texts_.size();
    return {texts_.data() + cellStarts_[at], end - 1 - cellStarts_[at]};
  }
  std::vector<std::string_view> row(std::size_t row) const {
    std::vector<std::string_view> out;
    for (std::size_t c = 0; c < cells(row); ++c) out.push_back(cell(row, c));
    return out;
  }

  bool operator==(const XlsxRows&) const = default;

 private:
  std::string texts_;
  std::vector<std::size_t> cellStarts_;
  std::vector<std::size_t> rowStarts_;
};

// One data sheet of an export: a header row, then one row of texts per record.
struct XlsxTable {
  std::string sheetName;
  std::vector<std::string> headers;
  XlsxRows rows;
};

// The cell texts of the exports: an empty text for a missing value, the
// digits of an integer, the shortest decimal form of a number with at least
// one digit after the point (15.0), and a date-time in local time as
// "2024-03-05 14:07:09.120" (microseconds appended when not zero).
std::string cellText(const std::optional<std::int64_t>& value);
std::string cellText(const std::optional<double>& value);
// An amount to the cent, in the shortest form of a number cell (15.0, 491.91).
std::string amountText(const std::optional<double>& value);
std::string cellText(const std::optional<std::string>& value);
std::string cellText(const std::optional<DateTime>& value);

// A sheet name the file format accepts: each of / \ ? * [ ] : becomes "-",
// and the name is cut to 31 characters.
std::string xlsxSheetName(const std::string& name);

// The four exports, rows in the order of the records given; the finances
// rows sorted by their date, earliest first, a missing date counting as `now`.
XlsxTable clientsTable(const std::vector<Client>& clients);
XlsxTable collaborateursTable(const std::vector<UserAccount>& users);
XlsxTable produitsServicesTable(const std::vector<Equipement>& items, const price::Rates& rates);
XlsxTable financesTable(const std::vector<Facture>& factures, const std::vector<Depense>& depenses,
                        DateTime now);
// The same from the entries of the invoices and expenses, in the order given
// (invoices first), as read from their stored fields.
XlsxTable financesTable(const std::vector<FinanceEntry>& entries, DateTime now);

// Writes `table` as the only sheet of a new workbook at `path` (replacing a
// file there): the header row on a light fill in dark Calibri, each column as
// wide as its longest text; a cell's text as xlsxCellText makes it (shortened
// to the format's limit, characters XML forbids dropped). The workbook takes
// `path` only once complete: on failure nothing is left there (a file there
// before stays), and false comes back with the reason in `error` when given.
bool writeXlsxTable(const std::string& path, const XlsxTable& table, std::string* error = nullptr);

}  // namespace zelvora::output
