#include "invoice/invoice_row.h"

std::array<std::string, invoice_columns> columns(const InvoiceRow& row) {
  return {row.nr,    row.date,     row.seller, row.buyer, row.net,      row.tax,
          row.gross, row.currency, row.iban,   row.due,   row.file_name};
}

InvoiceRow invalid_row(std::string_view file_name) {
  InvoiceRow row;
  row.file_name = std::string(file_name) + " (nicht valide)";
  return row;
}
