// The invoice table kept in the running Excel: the list object "ZUGFERD" on the first sheet of
// the active workbook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "excel/automation.h"
#include "invoice/invoice_table.h"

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
  std::int32_t columns_ = 0;         // the table's width; a user may have added columns
};
