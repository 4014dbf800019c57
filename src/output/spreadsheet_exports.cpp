#include "output/spreadsheet_exports.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <utility>

#include "core/number_text.h"
#include "core/record/enumeration.h"

namespace zelvora::output {
namespace {

template <Enumeration E>
std::string labelOr(const std::optional<E>& value, std::string_view missing = {}) {
  return std::string(value ? enumLabel(*value) : missing);
}

// Characters of a UTF-8 text (continuation bytes not counted).
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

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
    if (starts && ++count > 31) break;
    out += std::string_view("/\\?*[]:").find(c) == std::string_view::npos ? c : '-';
  }
  return out;
}

XlsxTable clientsTable(const std::vector<Client>& clients) {
  XlsxTable t{"Clients", {"REFERENCE", "NOM", "EMAIL", "TELEPHONE", "TYPE", "CREE LE"}, {}};
  t.rows.reserve(clients.size());
  for (const Client& c : clients) {
    t.rows.push_back({cellText(c.id), cellText(c.nomComplet), cellText(c.email),
                      cellText(c.telephone),
                      std::string(enumLabel(c.clientType.value_or(ClientType::PARTICULIER))),
                      cellText(c.createAt)});
  }
  return t;
}

XlsxTable collaborateursTable(const std::vector<UserAccount>& users) {
  XlsxTable t{"Collaborateurs", {"REFERENCE", "NOM", "PRENOM", "ROLE", "CONTACT", "DATE"}, {}};
  t.rows.reserve(users.size());
  for (const UserAccount& u : users) {
    t.rows.push_back({cellText(u.id), cellText(u.firstName), cellText(u.lastName),
                      labelOr(u.role), cellText(u.phone), cellText(u.createAt)});
  }
  return t;
}

XlsxTable produitsServicesTable(const std::vector<Equipement>& items, const price::Rates& rates) {
  XlsxTable t{xlsxSheetName("Produits/Services"),
              {"REFERENCE", "NOM", "QTE EN STOCK", "DEJA VENDU", "CATEGORY", "UNITE",
               "PRIX D'ACHAT", "PRIX DE VENTE", "TYPE", "FOURNISSEUR", "DATE"},
              {}};
  t.rows.reserve(items.size());
  for (const Equipement& e : items) {
    // No tax: the line's own margin, else the structure's, on the purchase price.
    const double selling = price::sellingPrice(price::lineOf(e), rates);
    std::string supplier = " ";
    if (const auto& f = e.fourniseurUserAccount) {
      supplier = cellText(f->nom) + " (" + cellText(f->phone) + ")";
    }
    t.rows.push_back({cellText(e.id), cellText(e.name), cellText(e.qteRestante),
                      cellText(e.nbreArticleVendu), cellText(e.category), cellText(e.unite),
                      cellText(e.prix), doubleToText(selling), labelOr(e.equipementType),
                      std::move(supplier), cellText(e.createAt)});
  }
  return t;
}

XlsxTable financesTable(const std::vector<Facture>& factures, const std::vector<Depense>& depenses,
                        DateTime now) {
  std::vector<FinanceEntry> entries;
  entries.reserve(factures.size() + depenses.size());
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
  // row made in place, its texts moved in.
  const std::int64_t nowAt = now.microsecondsSinceEpoch();
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& at = entries[i].updateAt;
    order.emplace_back(at ? at->microsecondsSinceEpoch() : nowAt, i);
  }
  std::sort(order.begin(), order.end());
  t.rows.resize(order.size());
  for (std::size_t r = 0; r < order.size(); ++r) {
    const FinanceEntry& e = entries[order[r].second];
    std::vector<std::string>& row = t.rows[r];
    row.reserve(t.headers.size());
    row.push_back(cellText(e.id));
    if (e.entree) {
      row.emplace_back("ENTREE");
      row.push_back(labelOr(e.factureStatus));
      row.push_back(cellText(e.montantTotalHt));
      row.push_back(cellText(e.montantTotal));
      row.push_back(cellText(e.resteApayer));
      row.push_back(cellText(e.remise));
      row.push_back(labelOr(e.payementType));
      row.emplace_back("Facture");
    } else {
      row.emplace_back("SORTIE");
      row.push_back(labelOr(e.depenseState));
      row.emplace_back("/");
      row.push_back(cellText(e.montantTotal));
      row.emplace_back("/");
      row.emplace_back("/");
      row.emplace_back("/");
      row.push_back(labelOr(e.depenseType));
    }
    row.push_back(cellText(e.updateAt));
  }
  return t;
}

bool writeXlsxTable(const std::string& path, const XlsxTable& table, std::string* error) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (book == nullptr) return fail(error, LXW_ERROR_MEMORY_MALLOC_FAILED);
  const lxw_error named = workbook_validate_sheet_name(book, table.sheetName.c_str());
  lxw_worksheet* sheet =
      named == LXW_NO_ERROR ? workbook_add_worksheet(book, table.sheetName.c_str()) : nullptr;
  if (sheet == nullptr) {
    workbook_close(book);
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
    widths[c] = characters(table.headers[c]);
  }
  for (std::size_t r = 0; r < table.rows.size() && status == LXW_NO_ERROR; ++r) {
    const auto& row = table.rows[r];
    for (std::size_t c = 0; c < row.size() && status == LXW_NO_ERROR; ++c) {
      status = worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1),
                                      static_cast<lxw_col_t>(c), row[c].c_str(), nullptr);
      if (c < widths.size()) widths[c] = std::max(widths[c], characters(row[c]));
    }
  }
  for (std::size_t c = 0; c < widths.size() && status == LXW_NO_ERROR; ++c) {
    // Two characters of margin; the format allows at most 255.
    const double width = static_cast<double>(std::min<std::size_t>(widths[c] + 2, 255));
    status = worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                  width, nullptr);
  }
  const lxw_error closed = workbook_close(book);
  if (status != LXW_NO_ERROR) return fail(error, status);
  if (closed != LXW_NO_ERROR) return fail(error, closed);
  return true;
}

}  // namespace zelvora::output
