// libFuzzer target: the XML parsing and every lookup of the row on arbitrary XML bytes, and the
// piecewise reading that plain XML files get, which leaves a document by its first element.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "invoice/invoice_reader.h"
#include "invoice/xml_tree.h"

namespace {

constexpr XmlName roots[] = {
    {"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100", "CrossIndustryInvoice"},
    {"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", "Invoice"},
    {"", "r"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    (void)read_invoice_xml(bytes, "fuzz.xml");
  } catch (const std::exception&) {
    // Described failures are expected for broken XML.
  }
  try {
    // In two pieces, split where the first byte says.
    const auto split = size == 0 ? 0 : data[0] % size;
    XmlReader reader(roots);
    if (reader.feed(bytes.substr(0, split), false) && reader.feed(bytes.substr(split), true))
      (void)reader.take();
  } catch (const std::exception&) {
  }
  return 0;
}
