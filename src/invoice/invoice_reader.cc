#include "invoice/invoice_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>

#include "invoice/memory_budget.h"
#include "invoice/pdf_attachments.h"
#include "invoice/regular_file.h"
#include "invoice/utf8_path.h"
#include "invoice/xml_tree.h"

namespace {

// The row's values, as each syntax finds them.
enum Value { nr, date, seller, buyer, net, tax, gross, currency_code, iban, due, value_count };

// One invoice syntax: its document element, the namespaces its paths use, and where each value
// stands. Currency is the gross amount's currencyID, else the document's currency code.
struct Syntax {
  XmlName root;
  std::span<const XmlNamespace> namespaces;
  std::array<std::string_view, value_count> paths;
  // A tax total may be stated twice, in the document's currency and in the tax currency: the one
  // in the document's currency, else the first.
  bool tax_in_document_currency = false;
};

constexpr std::string_view cii_uri = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr XmlNamespace cii_namespaces[] = {
    {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
    {"rsm", cii_uri},
    {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
};

// ZUGFeRD 1.0: the same vocabulary in older namespaces, the document under another name.
constexpr std::string_view zugferd1_uri = "urn:ferd:CrossIndustryDocument:invoice:1p0";
constexpr XmlNamespace zugferd1_namespaces[] = {
    {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12"},
    {"rsm", zugferd1_uri},
    {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15"},
};

constexpr std::string_view ubl_invoice_uri =
    "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view ubl_credit_note_uri =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
constexpr XmlNamespace ubl_namespaces[] = {
    {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
    {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
};

constexpr std::array<std::string_view, value_count> cii_paths(std::string_view document,
                                                              std::string_view date) {
  return {document,
          date,
          ".//ram:SellerTradeParty/ram:Name",
          ".//ram:BuyerTradeParty/ram:Name",
          ".//ram:TaxBasisTotalAmount",
          ".//ram:TaxTotalAmount",
          ".//ram:GrandTotalAmount",
          ".//ram:InvoiceCurrencyCode",
          ".//ram:IBANID",
          ".//ram:DueDateDateTime/udt:DateTimeString"};
}

// UBL's paths start at the document element, one child per step, so that the ID of an extension
// or of a line never counts (EN 16931's business terms in brackets).
constexpr std::array<std::string_view, value_count> ubl_paths(std::string_view due) {
  return {"./cbc:ID",         // BT-1
          "./cbc:IssueDate",  // BT-2
          "./cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName",
          "./cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName",
          "./cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount",      // BT-109
          "./cac:TaxTotal/cbc:TaxAmount",                         // BT-110
          "./cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount",      // BT-112
          "./cbc:DocumentCurrencyCode",                           // BT-5
          "./cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID",  // BT-84
          due};                                                   // BT-9
}

// The first is also the one for any other document element.
constexpr Syntax syntaxes[] = {
    {{cii_uri, "CrossIndustryInvoice"},
     cii_namespaces,
     cii_paths(".//rsm:ExchangedDocument/ram:ID",
               ".//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString")},
    {{zugferd1_uri, "CrossIndustryDocument"},
     zugferd1_namespaces,
     cii_paths(".//rsm:HeaderExchangedDocument/ram:ID",
               ".//rsm:HeaderExchangedDocument/ram:IssueDateTime/udt:DateTimeString")},
    {{ubl_invoice_uri, "Invoice"}, ubl_namespaces, ubl_paths("./cbc:DueDate"), true},
    {{ubl_credit_note_uri, "CreditNote"},
     ubl_namespaces,
     ubl_paths("./cac:PaymentMeans/cbc:PaymentDueDate"),
     true},
};

constexpr auto invoice_roots = [] {
  std::array<XmlName, std::size(syntaxes)> roots{};
  for (std::size_t i = 0; i < roots.size(); ++i) roots[i] = syntaxes[i].root;
  return roots;
}();

// Reading a real invoice holds a few MB; this leaves room for the largest XML that is read at all
// (64 MiB, with its tree) and keeps a run below 1 GiB whatever a file holds.
constexpr std::size_t max_reading_memory = std::size_t{512} << 20;

const Syntax& syntax_of(const XmlDocument& xml) {
  for (const auto& syntax : syntaxes)
    if (is_named(xml, 0, syntax.root)) return syntax;
  return syntaxes[0];
}

InvoiceRow row_of(const XmlDocument& xml, std::string_view file_name) {
  const auto& syntax = syntax_of(xml);
  auto found = find_each(xml, syntax.paths, syntax.namespaces);
  if (syntax.tax_in_document_currency) {
    const auto document_currency = text(xml, found[currency_code]);
    for (const auto element : find_all(xml, syntax.paths[tax], syntax.namespaces)) {
      if (attribute(xml, element, "currencyID") == document_currency) {
        found[tax] = element;
        break;
      }
    }
  }
  InvoiceRow row;
  row.nr = text(xml, found[nr]);
  row.date = date_form(text(xml, found[date]));
  row.seller = text(xml, found[seller]);
  row.buyer = text(xml, found[buyer]);
  row.net = text(xml, found[net]);
  row.tax = text(xml, found[tax]);
  row.gross = text(xml, found[gross]);
  row.currency = attribute(xml, found[gross], "currencyID");
  // Most invoices state their currency only as the document's currency code.
  if (row.currency.empty()) row.currency = text(xml, found[currency_code]);
  row.iban = text(xml, found[iban]);
  row.due = date_form(text(xml, found[due]));
  row.file_name = file_name;
  return row;
}

// Runs one file's reading under the memory budget: a refused allocation surfaces as whatever
// the library made of it, and the budget names it.
template <class Read>
auto within_budget(Read&& read) {
  MemoryBudget budget(max_reading_memory, "das Lesen der Datei braucht mehr als 512 MiB Speicher");
  try {
    auto result = read();
    budget.check();
    return result;
  } catch (...) {
    budget.check();
    throw;
  }
}

[[noreturn]] void fail_file(const std::filesystem::path& path, const std::string& what) {
  throw std::runtime_error(path_to_utf8(path) + ": " + what);
}

// The e-invoice that a plain XML file holds, or nullopt where its document element shows it is
// none.
std::optional<XmlDocument> parse_invoice_file(const std::filesystem::path& path) {
  auto opened = open_regular_file(path);
  XmlReader reader(invoice_roots);
  // Pieces of at most 1 MiB: a file that is no invoice is left after its first. A small file
  // is read in one, which its size and one more byte tell the end of.
  const auto piece =
      static_cast<std::size_t>(std::min<std::uint64_t>(opened.size + 1, std::uint64_t{1} << 20));
  const std::unique_ptr<char[]> buffer(new char[piece]);
  std::uint64_t total = 0;
  for (;;) {
    const auto read = std::fread(buffer.get(), 1, piece, opened.file.get());
    if (read != piece && std::ferror(opened.file.get())) fail_file(path, "Lesefehler");
    total += read;
    const bool last = read < piece;
    if (!reader.feed({buffer.get(), read}, last)) return std::nullopt;
    // Too large as stated, once the document element shows an invoice, or as the file grows.
    if (total > max_invoice_xml_size ||
        (reader.root_begun() && opened.size > max_invoice_xml_size)) {
      if (!reader.root_begun()) return std::nullopt;
      fail_file(path, "gr\u00f6\u00dfer als 64 MiB");
    }
    if (last) return reader.take();
  }
}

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
  return row_of(parse_xml(xml_data), file_name);
}

std::optional<InvoiceRow> read_invoice(const std::filesystem::path& path) {
  return within_budget([&]() -> std::optional<InvoiceRow> {
    const auto xml_data = last_xml_attachment(path);
    if (!xml_data || xml_data->empty()) return std::nullopt;
    return read_invoice_xml(*xml_data, path_to_utf8(path.filename()));
  });
}

std::optional<InvoiceRow> read_xml_invoice(const std::filesystem::path& path) {
  // A folder, pipe or device named like an XML file is nobody's invoice: it is never opened.
  if (!is_regular_file_at(path)) return std::nullopt;
  return within_budget([&]() -> std::optional<InvoiceRow> {
    const auto xml = parse_invoice_file(path);
    if (!xml) return std::nullopt;
    return row_of(*xml, path_to_utf8(path.filename()));
  });
}
