// The invoice table kept in the running Excel: the list object "ZUGFERD" on the first sheet of
// the active workbook.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "excel/automation.h"
#include "excel/register_columns.h"
#include "invoice/invoice_row.h"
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
  RegisterColumns columns_;          // where the values go, from the header row read at open
  // Per value, whether its cell is formatted as Text, where Excel keeps any text as it is. Read
  // from the first new row of a run: Excel gives every new row its columns' formats.
  std::optional<std::array<bool, invoice_columns>> text_cells_;
};
