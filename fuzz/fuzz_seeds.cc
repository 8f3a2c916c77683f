// fuzz-seeds FOLDER: writes starting inputs for the fuzz targets into FOLDER/pdf and FOLDER/xml,
// made fresh by the fixture builder so no binary seed is kept in the repository.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cii_invoice.h"
#include "pdf_builder.h"
#include "ubl_invoice.h"

namespace fs = std::filesystem;
using pdf_builder::attachment;
using pdf_builder::cii_xml;
using pdf_builder::Invoice;
using pdf_builder::make_pdf;

namespace {

std::vector<std::string> xml_seeds() {
  Invoice plain;
  Invoice umlauts;
  umlauts.seller = "B\u00e4ckerei M\u00fcller & S\u00f6hne";
  umlauts.buyer = "Caf\u00e9 <Zur Post>";
  Invoice no_currency;
  no_currency.currency = "";
  Invoice older;
  older.version = "99";
  Invoice odd_dates;
  odd_dates.date = "15.03.24";
  odd_dates.due = "2024031";

  Invoice two_tax_totals;
  two_tax_totals.tax_currency = "CHF";
  two_tax_totals.tax_in_tax_currency = "18.05";

  std::vector<std::string> seeds = {
      cii_xml(plain),
      cii_xml(umlauts),
      cii_xml(no_currency),
      cii_xml(older),
      cii_xml(odd_dates),
      pdf_builder::zugferd1_xml(plain),
      pdf_builder::ubl_xml(umlauts),
      pdf_builder::ubl_xml(two_tax_totals),
      pdf_builder::ubl_xml(no_currency, pdf_builder::UblDocument::credit_note)};
  // The same invoice with an internal subset whose entity stands in for a field, and once in
  // UTF-16 with a byte order mark, so the fuzzer starts from both of those parser paths.
  std::string with_entity = cii_xml(plain);
  const auto body = with_entity.find("<rsm:");
  with_entity.insert(body, "<!DOCTYPE rsm:CrossIndustryInvoice [<!ENTITY s \"Muster\">]>\n");
  seeds.push_back(with_entity);
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
  std::string declared_latin = cii_xml(umlauts);
  if (declared_latin.rfind("<?xml", 0) == 0) declared_latin.erase(0, declared_latin.find('\n') + 1);
  seeds.push_back(latin + declared_latin);
  std::string utf16 = "\xff\xfe";
  for (const char c : cii_xml(plain)) {
    utf16 += c;
    utf16 += '\0';
  }
  seeds.push_back(utf16);
  return seeds;
}

std::vector<std::string> pdf_seeds() {
  const std::string xml = cii_xml({});
  pdf_builder::Options plain;
  plain.compress = false;
  pdf_builder::Options kids = plain;
  kids.kids = true;
  pdf_builder::Attachment both = attachment("factur-x.xml", xml);
  both.uf_content = cii_xml({.nr = "UF-1"});
  pdf_builder::Attachment no_stream;
  no_stream.key = "zugferd-invoice.xml";
  no_stream.f = "zugferd-invoice.xml";
  return {
      make_pdf({attachment("factur-x.xml", xml)}, plain),
      make_pdf({attachment("factur-x.xml", xml)}),
      make_pdf({attachment("logo.png", "\x89PNG\r\n\x1a\n"), attachment("factur-x.xml", xml)},
               kids),
      make_pdf({both, no_stream}, plain),
      make_pdf({attachment("a.xml", "<a/>"), attachment("factur-x.xml", xml)}, plain),
      make_pdf({attachment("xrechnung.xml", pdf_builder::ubl_xml({}))}, plain),
      make_pdf({attachment("ZUGFeRD-invoice.xml", pdf_builder::zugferd1_xml({}))}, plain),
      make_pdf({}, plain),
  };
}

void write_all(const fs::path& folder, const std::vector<std::string>& seeds, const char* ext) {
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i)
    pdf_builder::write_file(folder / ("seed-" + std::to_string(i) + ext), seeds[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz-seeds FOLDER\n";
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    write_all(folder / "xml", xml_seeds(), ".xml");
    write_all(folder / "pdf", pdf_seeds(), ".pdf");
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "fuzz-seeds: " << failure.what() << '\n';
    return 1;
  }
}
