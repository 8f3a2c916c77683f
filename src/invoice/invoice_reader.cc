#include "invoice/invoice_reader.h"

#include <algorithm>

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
  InvoiceRow row;
  row.nr = get(xml, ".//rsm:ExchangedDocument/ram:ID", ns);
  row.date =
      date_form(get(xml, ".//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString", ns));
  row.seller = get(xml, ".//ram:SellerTradeParty/ram:Name", ns);
  row.buyer = get(xml, ".//ram:BuyerTradeParty/ram:Name", ns);
  row.net = get(xml, ".//ram:TaxBasisTotalAmount", ns);
  row.tax = get(xml, ".//ram:TaxTotalAmount", ns);
  const auto grand_total = find_first(xml, ".//ram:GrandTotalAmount", ns);
  row.gross = text(xml, grand_total);
  row.currency = attribute(xml, grand_total, "currencyID");
  // Most invoices state their currency only as the invoice currency code.
  if (row.currency.empty()) row.currency = get(xml, ".//ram:InvoiceCurrencyCode", ns);
  row.iban = get(xml, ".//ram:IBANID", ns);
  row.due = date_form(get(xml, ".//ram:DueDateDateTime/udt:DateTimeString", ns));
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
