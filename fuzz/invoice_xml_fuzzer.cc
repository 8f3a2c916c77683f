// libFuzzer target: the XML parsing and every lookup of the row on arbitrary XML bytes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "invoice/invoice_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)read_invoice_xml(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
  } catch (const std::exception&) {
    // Described failures are expected for broken XML.
  }
  return 0;
}
