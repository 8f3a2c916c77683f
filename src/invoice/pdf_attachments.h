// The embedded files of a PDF, read with qpdf.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The decoded first content of the last embedded file whose name ends in ".xml" in any case;
// nullopt when there is none. Embedded files are grouped by name, in the order in which each
// name first appears; a file specification without an embedded stream is no embedded file.
std::optional<std::string> last_xml_attachment(const std::filesystem::path& pdf);
