// The invoice table kept in the running Excel: the list object "ZUGFERD" on the first sheet of
// the active workbook.
#pragma once

#include <functional>
#include <string>

#include "excel/automation.h"
#include "invoice/invoice_table.h"

// The text to put through Range.Value so that the cell holds value itself. Excel reads it like
// typed input: a value that begins like a formula ("=", "+", "-", "@"), with an apostrophe (Excel
// would swallow it) or with a tab or line break gets Excel's text prefix, a leading apostrophe
// that Excel keeps as a marker and does not show. Plain decimal numbers ("-119.00") go as they
// are, so amounts stay numbers.
std::string cell_input(std::string value);

class ExcelInvoiceTable : public InvoiceTable {
 public:
  using Attach = std::function<automation::ObjectRef()>;

  // attach yields Excel's Application object; by default the running Excel's.
  explicit ExcelInvoiceTable(Attach attach = attach_running_excel);

  void open() override;
  void add_row(const InvoiceRow& row) override;

  static automation::ObjectRef attach_running_excel();

 private:
  Attach attach_;
  automation::ObjectRef application_;
  automation::ObjectRef workbook_;
  automation::ObjectRef sheet_;
  automation::ObjectRef table_;
  automation::ObjectRef list_rows_;  // the table's ListRows, held so a row costs three calls
};
