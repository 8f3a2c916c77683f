// zugferd-import FOLDER: reads the e-invoices of FOLDER into the running Excel.
#include <exception>
#include <iostream>

#include "app/import_run.h"
#include "app/standard_streams.h"
#include "excel/excel_invoice_table.h"

int main(int argc, char** argv) {
  guard_standard_streams();
  if (argc < 2) {
    std::cerr << "zugferd-import: missing argument: the folder to import\n"
                 "usage: zugferd-import FOLDER\n";
    return 2;
  }
  try {
    ExcelInvoiceTable table;
    run_import(argv[1], table, std::cout);
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "zugferd-import: " << failure.what() << '\n';
    return 1;
  }
}
