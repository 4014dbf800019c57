#pragma once

#include <optional>
#include <string>

#include "domain/models/facture.h"
#include "domain/models/structure.h"
#include "domain/prices/price_rules.h"
#include "output/documents/doc_blocks.h"
#include "output/documents/document_rates.h"

namespace zelvora::output {

// What the 72 mm sales ticket is made of.
struct TicketData {
  Facture facture;
  Structure structure;  // the current one, at printing time
  price::Rates rates;   // what the lines are priced with (printedRates); its tva
                        // is printed after "Tax:", 0 when empty
  // Where several tax rates fit the stored totals (printedRates): "Tax:"
  // states their range instead, or no rate where the range is not known.
  bool severalRates = false;
  std::optional<RateRange> rateRange;
  Image logo;           // drawn when the structure has a logo address
  std::string appLine;  // the application's name, " v" and its version
  DateTime now;         // the date of an invoice without one
  DocumentFormats formats;
};

inline constexpr double kTicketWidth = 204.09448818897638;   // 72 mm
inline constexpr double kTicketHeight = 1417.3228346456694;  // 500 mm, the longest page

// The ticket's PDF, 72 mm wide: each page as long as what it holds (a roll
// printer feeds no blank paper), at most 500 mm, as many as the lines need,
// the lines' title row repeated on each. Author the structure's name, title
// "facture_" and the reference.
std::string ticketPdf(const TicketData& data);

// A rate as it was entered: its decimals up to the fourth, at least one
// ("19.25", "18.0").
std::string rateText(double rate);

}  // namespace zelvora::output
