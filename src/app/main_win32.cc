// zugferd-import.exe FOLDER: reads the e-invoices of FOLDER into the running Excel.
#include <exception>
#include <ostream>

#include "app/console_win32.h"
#include "app/import_run.h"
#include "excel/excel_invoice_table.h"

namespace {

int import(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() < 2) {
    err << "zugferd-import: missing argument: the folder to import\n"
           "usage: zugferd-import FOLDER\n";
    return 2;
  }
  try {
    ExcelInvoiceTable table;
    run_import(arguments[1], table, out);
    return 0;
  } catch (const std::exception& failure) {
    err << "zugferd-import: " << failure.what() << '\n';
    return 1;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HandleStreambuf out_buffer(GetStdHandle(STD_OUTPUT_HANDLE));
  HandleStreambuf err_buffer(GetStdHandle(STD_ERROR_HANDLE));
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  const int status = import(utf8_arguments(argc, argv), out, err);
  err.flush();
  out.flush();
  // A window of our own closes with the program: keep it until the lines have been read.
  if (owns_console_window(out_buffer)) wait_for_key(L"\r\nZum Schließen eine Taste drücken ...");
  return status;
}
