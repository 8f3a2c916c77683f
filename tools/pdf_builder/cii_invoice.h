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
  // A tax total in the tax currency too, before the one in the invoice's currency (UBL only).
  std::string tax_currency = "";
  std::string tax_in_tax_currency = "";
};

// A complete invoice as the usual producers write it: a line item, both parties, payment
// means, tax breakdown, payment terms and the monetary summation.
std::string cii_xml(const Invoice& invoice);

// The same invoice as ZUGFeRD 1.0 writes it: the Cross Industry Document of 2013, whose header
// is the HeaderExchangedDocument, its line items after the settlement.
std::string zugferd1_xml(const Invoice& invoice);

// Text with XML's five special characters escaped, for element text and attribute values.
std::string escape(const std::string& text);

}  // namespace pdf_builder
