// Cross Industry Invoice documents for fixtures and samples.
#pragma once

#include <string>

namespace pdf_builder {

struct Invoice {
  std::string nr = "RE-2024-017";
  std::string date = "20240315";
  std::string seller = "Muster GmbH";
  std::string buyer = "Beispiel AG";
  std::string net = "100.00";
  std::string tax = "19.00";
  std::string gross = "119.00";
  std::string currency = "EUR";          // goes on GrandTotalAmount's currencyID; "" leaves it out
  std::string invoice_currency = "EUR";  // InvoiceCurrencyCode; "" leaves the element out
  std::string iban = "DE02120300000000202051";
  std::string due = "20240414";
  std::string version = "100";  // the namespace version of the CII vocabularies
};

// A complete invoice as the usual producers write it: a line item, both parties, payment
// means, tax breakdown, payment terms and the monetary summation.
std::string cii_xml(const Invoice& invoice);

}  // namespace pdf_builder
