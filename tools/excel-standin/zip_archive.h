// The zip container of an .xlsx file, read and written whole: the stand-in finishes what
// libxlsxwriter cannot write (error values, the quote prefix) in the file's XML.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, content, in order

// Fails with std::runtime_error for a file that is not a zip archive of stored or deflated
// entries.
ZipEntries read_zip(const std::string& path);
// Writes the entries stored, without compression, which every zip reader takes.
void write_zip(const std::string& path, const ZipEntries& entries);

}  // namespace standin
