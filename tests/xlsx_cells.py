"""Prints what an independent reader (openpyxl) finds in a saved workbook: each sheet's tables
with their ranges, and each cell as "sheet!ref kind value", with "prefix" after texts that carry
Excel's quote prefix."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
for sheet in workbook.worksheets:
    for name, ref in sorted(sheet.tables.items()):  # openpyxl gives each table's range
        print(f"{sheet.title} table {name} {ref}")
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value.isoformat() if cell.is_date else cell.value
            prefix = " prefix" if cell.quotePrefix else ""
            print(f"{sheet.title}!{cell.coordinate} {cell.data_type} {value}{prefix}")
