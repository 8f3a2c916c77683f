// The embedded files of a PDF, read with qpdf.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The largest invoice XML that is read at all, embedded or as a file of its own: the largest
// real invoices hold a few MB, and the parsed tree costs a multiple of it.
inline constexpr std::size_t max_invoice_xml_size = std::size_t{64} << 20;

// The decoded first content of the last embedded file whose name ends in ".xml" in any case;
// nullopt when there is none. Embedded files are grouped by name, in the order in which each
// name first appears; a file specification without an embedded stream is no embedded file.
std::optional<std::string> last_xml_attachment(const std::filesystem::path& pdf);
