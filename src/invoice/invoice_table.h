// Where the import run puts its rows. Abstract so the run can be tested without Excel.
#pragma once

#include "invoice/invoice_row.h"

class InvoiceTable {
 public:
  virtual ~InvoiceTable() = default;

  // Prepares the table for a new pass: old data rows deleted, header present, table exists.
  virtual void open() = 0;

  // Appends one row after the last, then writes the values. A row appended before a failure to
  // write its values stays in the table.
  virtual void add_row(const InvoiceRow& row) = 0;
};
