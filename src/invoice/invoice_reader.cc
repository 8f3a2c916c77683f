#include "invoice/invoice_reader.h"

#include <algorithm>
#include <array>

#include "invoice/memory_budget.h"
#include "invoice/pdf_attachments.h"
#include "invoice/utf8_path.h"
#include "invoice/xml_tree.h"

namespace {

// The namespaces of the Cross Industry Invoice, version 100, under the prefixes the paths use.
constexpr XmlNamespace ns[] = {
    {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
    {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
    {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
};

// Reading a real invoice holds a few MB; this leaves room for the largest embedded XML that is
// read at all (64 MiB decoded, with its tree) and keeps a run below 1 GiB whatever a file holds.
constexpr std::size_t max_reading_memory = std::size_t{512} << 20;

}  // namespace

std::string date_form(std::string value) {
  // Only eight ASCII digits are a date to rewrite; cutting anything else, such as "15.03.24",
  // would destroy it.
  if (value.size() != 8 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return value;
  return value.substr(0, 4) + '-' + value.substr(4, 2) + '-' + value.substr(6, 2);
}

InvoiceRow read_invoice_xml(std::string_view xml_data, std::string_view file_name) {
  const auto xml = parse_xml(xml_data);
  // The row's paths, looked up in one walk over the document.
  enum Path { nr, date, seller, buyer, net, tax, gross, currency_code, iban, due, path_count };
  static constexpr std::array<std::string_view, path_count> paths = {
      ".//rsm:ExchangedDocument/ram:ID",
      ".//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString",
      ".//ram:SellerTradeParty/ram:Name",
      ".//ram:BuyerTradeParty/ram:Name",
      ".//ram:TaxBasisTotalAmount",
      ".//ram:TaxTotalAmount",
      ".//ram:GrandTotalAmount",
      ".//ram:InvoiceCurrencyCode",
      ".//ram:IBANID",
      ".//ram:DueDateDateTime/udt:DateTimeString",
  };
  const auto found = find_each(xml, paths, ns);
  InvoiceRow row;
  row.nr = text(xml, found[nr]);
  row.date = date_form(text(xml, found[date]));
  row.seller = text(xml, found[seller]);
  row.buyer = text(xml, found[buyer]);
  row.net = text(xml, found[net]);
  row.tax = text(xml, found[tax]);
  row.gross = text(xml, found[gross]);
  row.currency = attribute(xml, found[gross], "currencyID");
  // Most invoices state their currency only as the invoice currency code.
  if (row.currency.empty()) row.currency = text(xml, found[currency_code]);
  row.iban = text(xml, found[iban]);
  row.due = date_form(text(xml, found[due]));
  row.file_name = file_name;
  return row;
}

std::optional<InvoiceRow> read_invoice(const std::filesystem::path& path) {
  MemoryBudget budget(max_reading_memory, "reading the file needs more than 512 MiB of memory");
  std::optional<InvoiceRow> row;
  try {
    if (const auto xml_data = last_xml_attachment(path); xml_data && !xml_data->empty())
      row = read_invoice_xml(*xml_data, path_to_utf8(path.filename()));
  } catch (...) {
    // A refused allocation surfaces as whatever the library made of it; the budget names it.
    budget.check();
    throw;
  }
  budget.check();
  return row;
}
