// The embedded files of a PDF, read with qpdf.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The fully decoded content of the last embedded file whose name ends in ".xml" in any case;
// nullopt when there is none. A chosen entry without a content stream gives "".
std::optional<std::string> last_xml_attachment(const std::filesystem::path& pdf);
