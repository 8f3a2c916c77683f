#include "excel/excel_invoice_table.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "excel/active_object.h"
#include "excel/cell_input.h"
#include "excel/excel_constants.h"
#include "excel/register_columns.h"
#include "invoice/ignoring_case.h"

using automation::Args;
using automation::as_int;
using automation::as_object;
using automation::ObjectRef;

namespace {

constexpr const char* table_name = "ZUGFERD";

ObjectRef get_object(automation::Object& object, const char* name, const Args& args = {}) {
  return as_object(object.get(name, args), name);
}

ObjectRef cell(automation::Object& sheet, std::int32_t row, std::int32_t column) {
  return as_object(get_object(sheet, "Cells")->get("Item", {row, column}), "Cells.Item");
}

bool holds_nothing(const automation::Value& value) {
  if (const auto* array = std::get_if<automation::Array>(&value.data))
    return std::all_of(array->items.begin(), array->items.end(), automation::is_empty);
  return automation::is_empty(value);
}

// The table "ZUGFERD" on the sheet, or Nothing. Looked for by name among the sheet's tables, so
// that only its absence counts as missing and a refused call is not mistaken for it.
ObjectRef find_table(automation::Object& list_objects) {
  const auto count = as_int(list_objects.get("Count"), "ListObjects.Count");
  for (std::int32_t index = 1; index <= count; ++index) {
    const auto table = as_object(list_objects.get("Item", {index}), "ListObjects.Item");
    const auto name = table->get("Name");
    const auto* text = std::get_if<std::string>(&name.data);
    if (text != nullptr && equals_ignoring_case(*text, table_name)) return table;
  }
  return nullptr;
}

// Old rows go first. A failure here stops the run: the new rows would otherwise follow the old
// ones, and every run would add another copy.
void delete_data_rows(automation::Object& table) {
  if (as_int(get_object(table, "ListRows")->get("Count"), "ListRows.Count") > 0)
    get_object(table, "DataBodyRange")->call("Delete");
}

// Row 1 gets the header texts only where all of A1 to K1 are empty: a note or a number that the
// user keeps there stays.
void write_header(automation::Object& sheet) {
  const auto header_cells = get_object(sheet, "Range", {"A1:K1"});
  if (!holds_nothing(header_cells->get("Value"))) return;
  std::int32_t column = 1;
  for (const auto header : invoice_headers) {
    cell(sheet, 1, column++)->put("Value", std::string(header));
  }
  get_object(*header_cells, "Font")->put("Bold", true);
}

// Where the values go, by the table's header texts; by position where they cannot be read (a
// table whose header row is hidden has no HeaderRowRange).
RegisterColumns read_columns(automation::Object& table) {
  const auto header_row = table.get("HeaderRowRange");
  const auto* object = std::get_if<ObjectRef>(&header_row.data);
  if (object == nullptr || *object == nullptr)
    return columns_by_position(static_cast<std::size_t>(
        as_int(get_object(*get_object(table, "Range"), "Columns")->get("Count"), "Columns.Count")));
  const auto value = (*object)->get("Value");
  std::vector<std::string> headers;
  const auto add = [&headers](const automation::Value& cell) {
    const auto* text = std::get_if<std::string>(&cell.data);
    headers.push_back(text != nullptr ? *text : std::string());
  };
  if (const auto* array = std::get_if<automation::Array>(&value.data))
    std::for_each(array->items.begin(), array->items.end(), add);
  else
    add(value);
  return register_columns(headers);
}

bool is_text_format(const automation::Value& format) {
  const auto* text = std::get_if<std::string>(&format.data);
  return text != nullptr && *text == "@";
}

// Which values go into Text-formatted cells: the row's NumberFormat as a whole, each run's where
// the row's is mixed (Null), and each cell's only where its run's is mixed too.
std::array<bool, invoice_columns> read_text_cells(automation::Object& row,
                                                  const RegisterColumns& columns,
                                                  const std::vector<ObjectRef>& targets) {
  std::array<bool, invoice_columns> text{};
  const auto whole = row.get("NumberFormat");
  if (!std::holds_alternative<automation::Null>(whole.data)) {
    text.fill(is_text_format(whole));
    return text;
  }
  for (std::size_t i = 0; i < columns.runs.size(); ++i) {
    const auto& run = columns.runs[i];
    const auto format = columns.fills_whole_row() ? whole : targets[i]->get("NumberFormat");
    for (std::size_t j = 0; j < run.values.size(); ++j) {
      if (!std::holds_alternative<automation::Null>(format.data)) {
        text[run.values[j]] = is_text_format(format);
        continue;
      }
      const auto one = static_cast<std::int32_t>(j + 1);
      text[run.values[j]] = is_text_format(
          as_object(targets[i]->get("Item", {1, one}), "Range.Item")->get("NumberFormat"));
    }
  }
  return text;
}

// Over column A down to its last filled cell, A to K, with row 1 as the header row.
ObjectRef create_table(automation::Object& sheet, automation::Object& list_objects) {
  const auto bottom_row = as_int(get_object(sheet, "Rows")->get("Count"), "Rows.Count");
  const auto last_row = as_int(
      as_object(cell(sheet, bottom_row, 1)->get("End", {excel::xlUp}), "End")->get("Row"), "Row");
  const auto table_range =
      get_object(sheet, "Range", {cell(sheet, 1, 1), cell(sheet, last_row, 11)});
  // LinkSource is left out: Excel refuses it for a table made from a range.
  const auto table = as_object(list_objects.call("Add", {excel::xlSrcRange, table_range,
                                                         automation::Missing{}, excel::xlYes}),
                               "ListObjects.Add");
  table->put("Name", std::string(table_name));
  // Excel gives a table made from the header row alone the row below as its data row; when
  // that row is blank, the first invoice would land below it, so it goes. Anything in it is
  // the user's data and stays, and the invoices follow it.
  if (last_row == 1) {
    const auto body = get_object(*table, "DataBodyRange");
    if (holds_nothing(body->get("Value"))) body->call("Delete");
  }
  return table;
}

}  // namespace

ExcelInvoiceTable::ExcelInvoiceTable(Attach attach) : attach_(std::move(attach)) {}

ObjectRef ExcelInvoiceTable::attach_running_excel() {
  return automation::get_active_object("Excel.Application");
}

void ExcelInvoiceTable::open() {
  application_ = attach_();
  workbook_ = get_object(*application_, "ActiveWorkbook");
  sheet_ = as_object(get_object(*workbook_, "Sheets")->get("Item", {1}), "Sheets.Item");
  const auto list_objects = get_object(*sheet_, "ListObjects");
  table_ = find_table(*list_objects);
  if (table_) delete_data_rows(*table_);
  write_header(*sheet_);
  if (!table_ && as_int(list_objects->get("Count"), "ListObjects.Count") == 0)
    table_ = create_table(*sheet_, *list_objects);
  // Only other tables on the sheet: Excel's own description of the missing one ends the run.
  if (!table_) table_ = as_object(list_objects->get("Item", {table_name}), "ListObjects.Item");
  list_rows_ = get_object(*table_, "ListRows");
  columns_ = read_columns(*table_);
  text_cells_.reset();
}

void ExcelInvoiceTable::add_row(const InvoiceRow& row) {
  const auto list_row = as_object(list_rows_->call("Add"), "ListRows.Add");
  const auto range = get_object(*list_row, "Range");
  // Each run of our columns gets its own Range.Value: the user's columns between and beside them
  // keep what Excel gave the new row (empty, or the formula of a calculated column).
  std::vector<ObjectRef> targets;
  for (const auto& run : columns_.runs)
    targets.push_back(
        columns_.fills_whole_row() ? range : get_object(*range, "Range", {relative_address(run)}));
  if (!text_cells_) text_cells_ = read_text_cells(*range, columns_, targets);
  auto values = columns(row);
  for (std::size_t i = 0; i < columns_.runs.size(); ++i) {
    const auto& run = columns_.runs[i];
    automation::Array array{1, run.values.size(), {}};
    for (const auto value : run.values) {
      // Excel keeps a text put into a Text-formatted cell as it is, unread: there the prefix
      // would be needless at best, and whether Excel would show it is not documented.
      array.items.emplace_back((*text_cells_)[value] ? std::move(values[value])
                                                     : cell_input(std::move(values[value]),
                                                                  register_column_kinds[value]));
    }
    targets[i]->put("Value", std::move(array));
  }
}
