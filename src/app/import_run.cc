#include "app/import_run.h"

#include <stdexcept>

#include "app/folder_listing.h"
#include "invoice/ignoring_case.h"
#include "invoice/invoice_reader.h"
#include "invoice/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// Each line is flushed at once, so whoever watches the run sees every file as it finishes. Each
// line's write is judged on its own: one refused line must not fail the lines after it.
void write_line(std::ostream& out, const std::string& line) {
  out.clear();
  out << line << '\n';
  out.flush();
  if (!out) throw std::runtime_error("cannot write to standard output");
}

void import_file(const InvoiceFile& file, InvoiceTable& table, std::ostream& out) {
  try {
    if (const auto row = file.xml ? read_xml_invoice(file.path) : read_invoice(file.path)) {
      table.add_row(*row);
      write_line(out, "OK: " + file.file_name);
    } else if (!file.xml) {
      write_line(out, "Keine ZUGFeRD: " + file.file_name);
      table.add_row(invalid_row(file.file_name));
    }
    // An XML file that holds no e-invoice is someone's settings or export: no line, no row.
  } catch (const std::exception& failure) {
    write_line(out, "Fehler: " + file.file_name + " " + failure.what());
    table.add_row(invalid_row(file.file_name));
  }
}

}  // namespace

std::vector<InvoiceFile> list_invoice_files(const fs::path& folder) {
  std::vector<InvoiceFile> files;
  for (auto& entry : list_folder(folder)) {
    const bool xml = ends_with_ignoring_case(entry.name, ".xml");
    if (xml || ends_with_ignoring_case(entry.name, ".pdf"))
      files.push_back({std::move(entry.path), std::move(entry.name), xml});
  }
  return files;
}

void run_import(std::string_view folder, InvoiceTable& table, std::ostream& out) {
  // The folder is listed before the table is opened, so a mistyped path leaves the table as it
  // was instead of clearing it.
  const auto files = list_invoice_files(folder.empty() ? fs::path(".") : utf8_to_path(folder));
  table.open();
  for (const auto& file : files) import_file(file, table, out);
  write_line(out, "Import fertig");
}

int run_command(const std::vector<std::string>& arguments, InvoiceTable& table, std::ostream& out,
                std::ostream& err) {
  if (arguments.size() < 2) {
    err << "zugferd-import: missing argument: the folder to import\n"
           "usage: zugferd-import FOLDER\n";
    return 2;
  }
  try {
    run_import(arguments[1], table, out);
    return 0;
  } catch (const std::exception& failure) {
    err << "zugferd-import: " << failure.what() << '\n';
    return 1;
  }
}
