// make-corpus [--xml] FOLDER COUNT MIN_KB MAX_KB [SEED]: writes COUNT invoice PDFs whose XML
// sizes are spread log-uniformly from MIN_KB to MAX_KB; with --xml the XML itself, as plain
// XRechnung files in CII. The size comes from line items (a product, a
// price, a quantity and a tax per item, as real invoices carry them), so large files are
// element-dense like real ones. The same arguments always give the same files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "cii_invoice.h"
#include "pdf_builder.h"

namespace fs = std::filesystem;

namespace {

const char* const products[] = {"Schrauben M6 verzinkt", "Kabelbinder 200 mm", "Beratung",
                                "Wartungsvertrag Q3",    "Druckerpapier A4",   "Montage vor Ort",
                                "Fracht & Verpackung",   "Lizenz Jahr 2024"};

// A value in [0, 1) from the generator's raw output, the same on every standard library.
double unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

std::string amount(std::uint64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(cents / 100),
                static_cast<unsigned long long>(cents % 100));
  return text;
}

std::string line_item(std::size_t line, std::mt19937_64& random) {
  const auto quantity = 1 + random() % 500;
  const auto price = 5 + random() % 100000;
  const std::string product = products[random() % std::size(products)];
  const auto id = std::to_string(line);
  return "    <ram:IncludedSupplyChainTradeLineItem>\n"
         "      <ram:AssociatedDocumentLineDocument>\n"
         "        <ram:LineID>" +
         id +
         "</ram:LineID>\n"
         "      </ram:AssociatedDocumentLineDocument>\n"
         "      <ram:SpecifiedTradeProduct>\n"
         "        <ram:GlobalID schemeID=\"0160\">40" +
         std::to_string(1000000000 + random() % 9000000000) +
         "</ram:GlobalID>\n"
         "        <ram:SellerAssignedID>ART-" +
         std::to_string(random() % 100000) +
         "</ram:SellerAssignedID>\n"
         "        <ram:Name>" +
         (product == "Fracht & Verpackung" ? "Fracht &amp; Verpackung" : product) +
         "</ram:Name>\n"
         "      </ram:SpecifiedTradeProduct>\n"
         "      <ram:SpecifiedLineTradeAgreement>\n"
         "        <ram:NetPriceProductTradePrice>\n"
         "          <ram:ChargeAmount>" +
         amount(price) +
         "</ram:ChargeAmount>\n"
         "        </ram:NetPriceProductTradePrice>\n"
         "      </ram:SpecifiedLineTradeAgreement>\n"
         "      <ram:SpecifiedLineTradeDelivery>\n"
         "        <ram:BilledQuantity unitCode=\"H87\">" +
         std::to_string(quantity) +
         "</ram:BilledQuantity>\n"
         "      </ram:SpecifiedLineTradeDelivery>\n"
         "      <ram:SpecifiedLineTradeSettlement>\n"
         "        <ram:ApplicableTradeTax>\n"
         "          <ram:TypeCode>VAT</ram:TypeCode>\n"
         "          <ram:CategoryCode>S</ram:CategoryCode>\n"
         "          <ram:RateApplicablePercent>19</ram:RateApplicablePercent>\n"
         "        </ram:ApplicableTradeTax>\n"
         "        <ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
         "          <ram:LineTotalAmount>" +
         amount(price * quantity) +
         "</ram:LineTotalAmount>\n"
         "        </ram:SpecifiedTradeSettlementLineMonetarySummation>\n"
         "      </ram:SpecifiedLineTradeSettlement>\n"
         "    </ram:IncludedSupplyChainTradeLineItem>\n";
}

// An invoice of about `size` bytes of XML: the builder's invoice with line items added after
// its first one until the size is reached.
std::string invoice_xml(std::size_t index, std::size_t size, std::mt19937_64& random) {
  pdf_builder::Invoice invoice;
  invoice.nr = "RE-" + std::to_string(2024000 + index);
  invoice.date = "2024" + std::to_string(10 + random() % 3) + std::to_string(10 + random() % 18);
  invoice.due = "2025" + std::to_string(10 + random() % 3) + std::to_string(10 + random() % 18);
  invoice.seller = std::string(products[index % std::size(products)]) + " Handel GmbH";
  const auto net = 100 + random() % 10000000;
  invoice.net = amount(net);
  invoice.tax = amount(net * 19 / 100);
  invoice.gross = amount(net + net * 19 / 100);
  // Most invoices state their currency only as the invoice currency code.
  if (index % 10 != 0) invoice.currency = "";
  std::string xml = pdf_builder::cii_xml(invoice);
  const std::string first_item_end = "</ram:IncludedSupplyChainTradeLineItem>\n";
  auto at = xml.find(first_item_end) + first_item_end.size();
  std::string items;
  for (std::size_t line = 2; xml.size() + items.size() < size; ++line)
    items += line_item(line, random);
  xml.insert(at, items);
  return xml;
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain_xml = argc > 1 && std::string(argv[1]) == "--xml";
  if (plain_xml) {
    --argc;
    ++argv;
  }
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: make-corpus [--xml] FOLDER COUNT MIN_KB MAX_KB [SEED]\n";
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    const auto count = std::stoull(argv[2]);
    const double low = std::log(std::stod(argv[3]) * 1024);
    const double high = std::log(std::stod(argv[4]) * 1024);
    std::mt19937_64 random(argc == 6 ? std::stoull(argv[5]) : 20240315);
    fs::create_directories(folder);
    std::uint64_t xml_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto size = static_cast<std::size_t>(std::exp(low + (high - low) * unit(random)));
      const auto xml = invoice_xml(i, size, random);
      xml_bytes += xml.size();
      char name[40];
      std::snprintf(name, sizeof name, "rechnung-%05zu.%s", i, plain_xml ? "xml" : "pdf");
      pdf_builder::write_file(
          folder / name,
          plain_xml ? xml : pdf_builder::make_pdf({pdf_builder::attachment("factur-x.xml", xml)}));
    }
    std::cout << count << " invoices, " << xml_bytes / 1e6 << " MB of XML in " << folder.string()
              << '\n';
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "make-corpus: " << failure.what() << '\n';
    return 1;
  }
}
