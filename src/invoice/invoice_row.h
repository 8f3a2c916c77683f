// One row of the invoice register: eleven texts, columns A to K.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct InvoiceRow {
  std::string nr;
  std::string date;
  std::string seller;
  std::string buyer;
  std::string net;
  std::string tax;
  std::string gross;
  std::string currency;
  std::string iban;
  std::string due;
  std::string file_name;

  bool operator==(const InvoiceRow&) const = default;
};

inline constexpr std::size_t invoice_columns = 11;

// The header texts of row 1, in column order.
inline constexpr std::array<std::string_view, invoice_columns> invoice_headers = {
    "Rechnungsnummer", "Datum",        "Lieferant", "Kunde",        "Netto", "MwSt",
    "Brutto",          "W\u00e4hrung", "IBAN",      "Zahlungsziel", "Datei"};

// The row's values in column order.
std::array<std::string, invoice_columns> columns(const InvoiceRow& row);

// The row for a file that could not be read: only column K, marked.
InvoiceRow invalid_row(std::string_view file_name);
