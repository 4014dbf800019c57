// The entry of the spreadsheets module (built into libzelvora_spreadsheets.so).
#include "core/module_loader.h"
#include "output/spreadsheets_module.h"

namespace zelvora::output {
namespace {

// Holds no state: each call goes straight to the free function of the same name. The output::
// prefix is essential, as the bare name would find the member itself and recurse without end.
class SpreadsheetsModuleImpl final : public SpreadsheetsModule {
 public:
  XlsxTable clientsTable(const std::vector<Client>& clients) const override {
    return output::clientsTable(clients);
  }
  XlsxTable collaborateursTable(const std::vector<UserAccount>& users) const override {
    return output::collaborateursTable(users);
  }
  XlsxTable produitsServicesTable(const std::vector<Equipement>& items,
                                  const price::Rates& rates) const override {
    return output::produitsServicesTable(items, rates);
  }
  // The argument types pick the overload: records here, ready-made entries in the next method.
  XlsxTable financesTable(const std::vector<Facture>& factures, const std::vector<Depense>& depenses,
                          DateTime now) const override {
    return output::financesTable(factures, depenses, now);
  }
  XlsxTable financesTable(const std::vector<FinanceEntry>& entries, DateTime now) const override {
    return output::financesTable(entries, now);
  }
  bool writeXlsxTable(const std::string& path, const XlsxTable& table,
                      std::string* error) const override {
    return output::writeXlsxTable(path, table, error);
  }
};

}  // namespace
}  // namespace zelvora::output

// The name spreadsheets also appears in ZELVORA_MODULE_DECLARE and in the moduleInterface call, so
// a rename must change them together.
ZELVORA_MODULE_ENTRY(spreadsheets, zelvora::output::SpreadsheetsModule,
                     zelvora::output::SpreadsheetsModuleImpl)
