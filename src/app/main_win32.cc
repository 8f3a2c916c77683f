// zugferd-import.exe FOLDER: reads the e-invoices of FOLDER into the running Excel.
#include <ostream>

#include "app/console_win32.h"
#include "app/import_run.h"
#include "excel/excel_invoice_table.h"

int wmain(int argc, wchar_t** argv) {
  HandleStreambuf out_buffer(GetStdHandle(STD_OUTPUT_HANDLE));
  HandleStreambuf err_buffer(GetStdHandle(STD_ERROR_HANDLE));
  std::ostream out(&out_buffer);
  std::ostream err(&err_buffer);

  int status = 0;
  {
    // Excel is let go before the wait below, not when the window closes.
    ExcelInvoiceTable table(err);
    status = run_command(utf8_arguments(argc, argv), table, out, err);
  }
  err.flush();
  out.flush();
  // A window of our own closes with the program: keep it until the lines have been read.
  if (owns_console_window(out_buffer)) wait_for_key(L"\r\nZum Schließen eine Taste drücken ...");
  return status;
}
