// make-samples FOLDER: fills FOLDER with one file of each kind the importer meets.
#include <filesystem>
#include <iostream>

#include "cii_invoice.h"
#include "pdf_builder.h"
#include "ubl_invoice.h"

namespace fs = std::filesystem;
using pdf_builder::attachment;
using pdf_builder::cii_xml;
using pdf_builder::Invoice;
using pdf_builder::make_pdf;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-samples FOLDER\n";
    return 2;
  }
  try {
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const auto write = [&](const char* name, const std::string& bytes) {
      pdf_builder::write_file(folder / fs::path(reinterpret_cast<const char8_t*>(name)), bytes);
    };

    write("rechnung-017.pdf", make_pdf({attachment("factur-x.xml", cii_xml({}))}));
    Invoice second;
    second.nr = "2024/0815";
    second.date = "20241201";
    second.seller = "Bäckerei Müller & Söhne";
    second.buyer = "Café Zur Post";
    second.net = "1250.50";
    second.tax = "237.60";
    second.gross = "1488.10";
    second.iban = "DE89370400440532013000";
    second.due = "20241231";
    write("rechnung-018.pdf", make_pdf({attachment("zugferd-invoice.xml", cii_xml(second))}));
    Invoice swiss = second;
    swiss.nr = "CH-77";
    swiss.currency = "CHF";
    swiss.iban = "CH9300762011623852957";
    write("RECHNUNG-019.PDF", make_pdf({attachment("ZUGFERD-INVOICE.XML", cii_xml(swiss))}));
    write("Rechnung März 2024 – Nr. 20.pdf", make_pdf({attachment("factur-x.xml", cii_xml({}))}));

    // XRechnung as sent by e-mail or from a portal: plain XML, in either syntax.
    Invoice ubl;
    ubl.nr = "XR-2024-101";
    ubl.date = "20241105";
    ubl.seller = "Stadtwerke Musterstadt GmbH";
    ubl.buyer = "Beispiel AG";
    ubl.net = "840.34";
    ubl.tax = "159.66";
    ubl.gross = "1000.00";
    ubl.due = "20241205";
    write("xrechnung-ubl.xml", pdf_builder::ubl_xml(ubl));
    Invoice cii = ubl;
    cii.nr = "XR-2024-102";
    cii.seller = "Ingenieurbüro Schmidt";
    write("xrechnung-cii.xml", cii_xml(cii));
    Invoice first_version;
    first_version.nr = "ZF1-0042";
    first_version.date = "20230620";
    first_version.due = "20230720";
    write("zugferd-1.pdf",
          make_pdf({attachment("ZUGFeRD-invoice.xml", pdf_builder::zugferd1_xml(first_version))}));
    write("einstellungen.xml",
          "<?xml version=\"1.0\"?>\n<settings><theme>dark</theme></settings>\n");

    Invoice older;
    older.version = "99";
    write("andere-version.pdf", make_pdf({attachment("factur-x.xml", cii_xml(older))}));
    write("ohne-anhang.pdf", make_pdf({}));
    write("nur-bild.pdf", make_pdf({attachment("logo.png", "\x89PNG\r\n\x1a\n")}));
    write("leeres-xml.pdf", make_pdf({attachment("factur-x.xml", "")}));
    write("beschaedigt.pdf", "%PDF-1.7\nthis file was cut off in transfer\n");
    write("notizen.txt", "not a PDF, passed over\n");
    fs::create_directories(folder / "archiv.pdf");
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "make-samples: " << failure.what() << '\n';
    return 1;
  }
}
