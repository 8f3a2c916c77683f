// Turns one ZUGFeRD PDF into one invoice row.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "invoice/invoice_row.h"

// The row for the PDF at path, or nullopt when the PDF carries no invoice XML (no embedded file
// named "*.xml", or the chosen one's first content is empty). PDF and XML failures are thrown
// with their own description.
std::optional<InvoiceRow> read_invoice(const std::filesystem::path& path);

// The row for an already extracted invoice XML.
InvoiceRow read_invoice_xml(std::string_view xml_data, std::string_view file_name);

// YYYYMMDD becomes YYYY-MM-DD; any other value is left as it is.
std::string date_form(std::string value);
