/*
 * Turns clients, users, equipment and finance records into tables of text, and writes one such
 * table as a workbook with libxlsxwriter. The table builders convert optional values to text and
 * append them in header order, since XlsxRows ties a cell to its column by position alone.
 * writeXlsxTable knows nothing of the records: it writes strings to a scratch file, measures them
 * for the column widths, and leaves it to xlsxPublish to rename or remove that file.
 */
#include "output/spreadsheet_exports.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <utility>

#include "core/number_text.h"
#include "core/record/enumeration.h"
#include "output/xlsx_sheet.h"

namespace zelvora::output {
namespace {

// The result is a view, so the text behind `missing` must outlive its use.
template <Enumeration E>
std::string_view labelOr(const std::optional<E>& value, std::string_view missing = {}) {
  return value ? enumLabel(*value) : missing;
}

// Appends a row of the cells given.
void addXlsxRow(XlsxRows& rows, std::initializer_list<std::string_view> cells) {
  rows.addRow();
  // add copies each text into the rows' buffer, so the views may point at temporaries of the
  // calling expression, such as cellText results.
  for (std::string_view c : cells) rows.add(c);
}

// Characters of a UTF-8 text (continuation bytes not counted).
std::size_t characters(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx: "é" is C3 A9, of which only C3 is counted, giving
  // 1.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Returns false so that a failing path can store its reason and return in one statement; `error`
// may be null.
bool fail(std::string* error, lxw_error code) {
  if (error) *error = lxw_strerror(code);
  return false;
}

}  // namespace

std::string cellText(const std::optional<std::int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

std::string cellText(const std::optional<double>& value) {
  return value ? doubleToText(*value) : std::string();
}

std::string amountText(const std::optional<double>& value) {
  return value ? doubleToText(price::cents(*value)) : std::string();
}

std::string cellText(const std::optional<std::string>& value) { return value.value_or(""); }

std::string cellText(const std::optional<DateTime>& value) {
  return value ? value->toLocal().toString() : std::string();
}

std::string xlsxSheetName(const std::string& name) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool starts = (c & 0xC0) != 0x80;
    // The limit is tested only at a character's first byte: the 32nd such byte ends the loop,
    // while the continuation bytes of the 31st are still copied, so no character is cut in half.
    if (starts && ++count > 31) break;
    out += std::string_view("/\\?*[]:").find(c) == std::string_view::npos ? c : '-';
  }
  return out;
}

XlsxTable clientsTable(const std::vector<Client>& clients) {
  XlsxTable t{"Clients", {"REFERENCE", "NOM", "EMAIL", "TELEPHONE", "TYPE", "CREE LE"}, {}};
  for (const Client& c : clients) {
    // A client without a type is listed as PARTICULIER, not with an empty cell.
    addXlsxRow(t.rows, {cellText(c.id), cellText(c.nomComplet), cellText(c.email),
                        cellText(c.telephone),
                        enumLabel(c.clientType.value_or(ClientType::PARTICULIER)),
                        cellText(c.createAt)});
  }
  return t;
}

XlsxTable collaborateursTable(const std::vector<UserAccount>& users) {
  XlsxTable t{"Collaborateurs", {"REFERENCE", "NOM", "PRENOM", "ROLE", "CONTACT", "DATE"}, {}};
  for (const UserAccount& u : users) {
    addXlsxRow(t.rows, {cellText(u.id), cellText(u.firstName), cellText(u.lastName),
                        labelOr(u.role), cellText(u.phone), cellText(u.createAt)});
  }
  return t;
}

XlsxTable produitsServicesTable(const std::vector<Equipement>& items, const price::Rates& rates) {
  // The slash is not accepted in a sheet name, so this one becomes "Produits-Services".
  XlsxTable t{xlsxSheetName("Produits/Services"),
              {"REFERENCE", "NOM", "QTE EN STOCK", "DEJA VENDU", "CATEGORY", "UNITE",
               "PRIX D'ACHAT", "PRIX DE VENTE", "TYPE", "FOURNISSEUR", "DATE"},
              {}};
  for (const Equipement& e : items) {
    // No tax: the line's own margin, else the structure's, on the purchase price.
    const double selling = price::sellingPrice(price::lineOf(e), rates);
    // Without a supplier the cell holds a single space; with one it reads "name (phone)".
    std::string supplier = " ";
    if (const auto& f = e.fourniseurUserAccount) {
      supplier = cellText(f->nom) + " (" + cellText(f->phone) + ")";
    }
    addXlsxRow(t.rows, {cellText(e.id), cellText(e.name), cellText(e.qteRestante),
                        cellText(e.nbreArticleVendu), cellText(e.category), cellText(e.unite),
                        amountText(e.prix), amountText(selling), labelOr(e.equipementType),
                        supplier, cellText(e.createAt)});
  }
  return t;
}

XlsxTable financesTable(const std::vector<Facture>& factures, const std::vector<Depense>& depenses,
                        DateTime now) {
  std::vector<FinanceEntry> entries;
  entries.reserve(factures.size() + depenses.size());
  // Invoices go in first, so an invoice precedes an expense of the same date after the sort.
  for (const Facture& f : factures) entries.push_back(FinanceEntry::of(f));
  for (const Depense& d : depenses) entries.push_back(FinanceEntry::of(d));
  return financesTable(entries, now);
}

XlsxTable financesTable(const std::vector<FinanceEntry>& entries, DateTime now) {
  XlsxTable t{"Finances",
              {"REFERENCE", "FLUX", "STATUS", "MONTANT TOTAL HT", "MONTANT TOTAL", "RESTE A PAYER",
               "REMISE", "TYPE DE PAYEMENT", "MOTIF", "DATE"},
              {}};
  // The entries in date order (equal dates keep the order given), then each
  // row's texts appended to the table's one buffer.
  const std::int64_t nowAt = now.microsecondsSinceEpoch();
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& at = entries[i].updateAt;
    // An entry without a date sorts as `now`, yet its date cell stays empty, because the row is
    // written from updateAt itself.
    order.emplace_back(at ? at->microsecondsSinceEpoch() : nowAt, i);
  }
  // Pairs compare by time and then by index, so std::sort needs no stable variant: times 50, 20,
  // 50 at indexes 0, 1, 2 come out as indexes 1, 0, 2.
  std::sort(order.begin(), order.end());
  // About 80 bytes of text a row.
  t.rows.reserve(order.size(), order.size() * t.headers.size(), order.size() * 96);
  XlsxRows& row = t.rows;
  for (const auto& [at, index] : order) {
    const FinanceEntry& e = entries[index];
    row.addRow();
    row.add(cellText(e.id));
    // Both branches must add eight cells, which with the reference and the date fill the ten
    // headers. A "/" holds the place of a column that is not filled for an expense.
    if (e.entree) {
      row.add("ENTREE");
      row.add(labelOr(e.factureStatus));
      row.add(amountText(e.montantTotalHt));
      row.add(amountText(e.montantTotal));
      row.add(amountText(e.resteApayer));
      row.add(amountText(e.remise));
      row.add(labelOr(e.payementType));
      row.add("Facture");
    } else {
      row.add("SORTIE");
      row.add(labelOr(e.depenseState));
      row.add("/");
      row.add(amountText(e.montantTotal));
      row.add("/");
      row.add("/");
      row.add("/");
      row.add(labelOr(e.depenseType));
    }
    row.add(cellText(e.updateAt));
  }
  return t;
}

bool writeXlsxTable(const std::string& path, const XlsxTable& table, std::string* error) {
  // Written under a scratch name beside `path`, which it takes once complete.
  const std::string scratch = xlsxScratchPath(path);
  if (scratch.empty()) return fail(error, LXW_ERROR_CREATING_XLSX_FILE);
  lxw_workbook* book = workbook_new(scratch.c_str());
  if (book == nullptr) {
    // xlsxScratchPath has already created the empty file, so it has to be removed even though no
    // workbook was opened.
    xlsxPublish(scratch, path, false);
    return fail(error, LXW_ERROR_MEMORY_MALLOC_FAILED);
  }
  // Checked apart from adding the sheet, which reports failure only as a null pointer, so that a
  // bad name comes back with its own error code.
  const lxw_error named = workbook_validate_sheet_name(book, table.sheetName.c_str());
  lxw_worksheet* sheet =
      named == LXW_NO_ERROR ? workbook_add_worksheet(book, table.sheetName.c_str()) : nullptr;
  if (sheet == nullptr) {
    // Closing also frees the workbook, so it is needed on this path too.
    workbook_close(book);
    xlsxPublish(scratch, path, false);
    return fail(error, named == LXW_NO_ERROR ? LXW_ERROR_MEMORY_MALLOC_FAILED : named);
  }
  worksheet_activate(sheet);
  lxw_format* header = workbook_add_format(book);
  format_set_bg_color(header, 0xFDFDFE);
  format_set_pattern(header, LXW_PATTERN_SOLID);
  format_set_font_color(header, 0x131313);
  format_set_font_name(header, "Calibri");

  std::vector<std::size_t> widths(table.headers.size(), 0);
  lxw_error status = LXW_NO_ERROR;
  for (std::size_t c = 0; c < table.headers.size() && status == LXW_NO_ERROR; ++c) {
    status = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.headers[c].c_str(),
                                    header);
    // The header sets the starting width, which longer cells below can only raise.
    widths[c] = characters(table.headers[c]);
  }
  const XlsxRows& rows = table.rows;
  std::string cleaned;
  for (std::size_t r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
    const std::size_t cells = rows.cells(r);
    for (std::size_t c = 0; c < cells && status == LXW_NO_ERROR; ++c) {
      // Over-long texts shortened, characters XML forbids dropped.
      const std::string_view text = xlsxCellText(rows.cell(r, c), cleaned);
      // Row 0 holds the headers, so record r goes to row r + 1. The text may lie in `cleaned`,
      // which the next cell can overwrite, so it is used up within this pass.
      status = worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1),
                                      static_cast<lxw_col_t>(c), text.data(), nullptr);
      // A cell beyond the last header is still written, but it has no width to update.
      if (c < widths.size()) widths[c] = std::max(widths[c], characters(text));
    }
  }
  for (std::size_t c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c) {
    // Two characters of margin; the format allows at most 255.
    const double width = static_cast<double>(std::min<std::size_t>(widths[c] + 2, 255));
    status = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  width, nullptr);
  }
  // The file is put together only on closing, so this has to come before the rename. It also runs
  // after a failed write, to free the workbook.
  const lxw_error closed = workbook_close(book);
  const bool written = status == LXW_NO_ERROR && closed == LXW_NO_ERROR;
  // With `written` false, xlsxPublish removes the scratch file and returns true, so the write or
  // closing error is reported by the lines below, the write error first.
  if (!xlsxPublish(scratch, path, written)) return fail(error, LXW_ERROR_CREATING_XLSX_FILE);
  if (status != LXW_NO_ERROR) return fail(error, status);
  if (closed != LXW_NO_ERROR) return fail(error, closed);
  return true;
}

}  // namespace zelvora::output
