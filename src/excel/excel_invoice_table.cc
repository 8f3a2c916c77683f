#include "excel/excel_invoice_table.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "excel/active_object.h"
#include "excel/excel_constants.h"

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

// An optional sign, digits, and at most one point with digits after it.
bool is_plain_decimal(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const auto digits = [&text] {
    std::size_t count = 0;
    while (count < text.size() && text[count] >= '0' && text[count] <= '9') ++count;
    text.remove_prefix(count);
    return count;
  };
  if (digits() == 0) return false;
  if (text.empty()) return true;
  if (text.front() != '.') return false;
  text.remove_prefix(1);
  return digits() != 0 && text.empty();
}

bool holds_nothing(const automation::Value& value) {
  if (const auto* array = std::get_if<automation::Array>(&value.data))
    return std::all_of(array->items.begin(), array->items.end(), automation::is_empty);
  return automation::is_empty(value);
}

void delete_data_rows(automation::Object& table) {
  if (as_int(get_object(table, "ListRows")->get("Count"), "ListRows.Count") > 0)
    get_object(table, "DataBodyRange")->call("Delete");
}

// Old rows go first. The table may not exist yet, and whatever fails here must not stop the run.
void clear_rows(automation::Object& sheet) {
  try {
    delete_data_rows(*as_object(get_object(sheet, "ListObjects")->get("Item", {table_name}),
                                "ListObjects.Item"));
  } catch (const std::exception&) {
  }
}

void write_header(automation::Object& sheet) {
  if (!automation::is_empty(cell(sheet, 1, 1)->get("Value"))) return;
  std::int32_t column = 1;
  for (const auto header : invoice_headers) {
    cell(sheet, 1, column++)->put("Value", std::string(header));
  }
  get_object(*get_object(sheet, "Range", {"A1:K1"}), "Font")->put("Bold", true);
}

// Over column A down to its last filled cell, A to K, with row 1 as the header row.
void create_table(automation::Object& sheet, automation::Object& list_objects) {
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
  clear_rows(*sheet_);
  write_header(*sheet_);
  const auto list_objects = get_object(*sheet_, "ListObjects");
  if (as_int(list_objects->get("Count"), "ListObjects.Count") == 0)
    create_table(*sheet_, *list_objects);
  table_ = as_object(list_objects->get("Item", {table_name}), "ListObjects.Item");
  list_rows_ = get_object(*table_, "ListRows");
}

void ExcelInvoiceTable::add_row(const InvoiceRow& row) {
  const auto list_row = as_object(list_rows_->call("Add"), "ListRows.Add");
  automation::Array values{1, invoice_columns, {}};
  for (auto& value : columns(row)) values.items.emplace_back(cell_input(std::move(value)));
  get_object(*list_row, "Range")->put("Value", std::move(values));
}

std::string cell_input(std::string value) {
  if (value.empty() || is_plain_decimal(value)) return value;
  if (std::string_view("=+-@'\t\r\n").find(value.front()) == std::string_view::npos) return value;
  return "'" + value;
}
