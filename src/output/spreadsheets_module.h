#pragma once

#include <string>
#include <vector>

#include "output/spreadsheet_exports.h"

namespace zelvora::output {

// The exports, written by the spreadsheets module (libxlsxwriter) that is loaded the first
// time one is made. Each call does what the function of the same name in
// output/spreadsheet_exports.h does.
class SpreadsheetsModule {
 public:
  virtual ~SpreadsheetsModule() = default;
  virtual XlsxTable clientsTable(const std::vector<Client>& clients) const = 0;
  virtual XlsxTable collaborateursTable(const std::vector<UserAccount>& users) const = 0;
  virtual XlsxTable produitsServicesTable(const std::vector<Equipement>& items,
                                          const price::Rates& rates) const = 0;
  virtual XlsxTable financesTable(const std::vector<Facture>& factures,
                                  const std::vector<Depense>& depenses, DateTime now) const = 0;
  virtual XlsxTable financesTable(const std::vector<FinanceEntry>& entries,
                                  DateTime now) const = 0;
  virtual bool writeXlsxTable(const std::string& path, const XlsxTable& table,
                              std::string* error) const = 0;
};

// The spreadsheets module, loaded on the first call; throws ModuleUnavailable when it cannot be.
const SpreadsheetsModule& spreadsheets();

}  // namespace zelvora::output
