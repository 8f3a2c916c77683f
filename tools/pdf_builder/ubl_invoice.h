// UBL 2.1 invoices and credit notes, the other syntax of EN 16931, for fixtures and samples.
#pragma once

#include <string>

#include "cii_invoice.h"

namespace pdf_builder {

enum class UblDocument { invoice, credit_note };

// The invoice as an XRechnung in UBL writes it: extensions before the header, both parties with
// their legal names, payment means, tax total with its breakdown, the monetary totals and a
// line. Dates of eight digits are written as UBL's YYYY-MM-DD; the currency goes on every amount
// ("" leaves the attribute out), the invoice currency into DocumentCurrencyCode.
std::string ubl_xml(const Invoice& invoice, UblDocument document = UblDocument::invoice);

}  // namespace pdf_builder
