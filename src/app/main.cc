// zugferd-import FOLDER: reads the e-invoices of FOLDER into the running Excel.
#include <iostream>

#include "app/import_run.h"
#include "app/standard_streams.h"
#include "excel/excel_invoice_table.h"

int main(int argc, char** argv) {
  guard_standard_streams();
  ExcelInvoiceTable table(std::cerr);  // reaches Excel only when the run opens it
  return run_command({argv, argv + argc}, table, std::cout, std::cerr);
}
