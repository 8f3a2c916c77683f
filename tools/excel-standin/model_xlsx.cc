// Writes the active workbook as a real .xlsx so that what an import produced can be opened in
// Excel or LibreOffice.
#include "model_xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "model_state.h"

namespace excel_model {
namespace {

struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

void check(lxw_error error, const std::string& what) {
  if (error != LXW_NO_ERROR)
    throw std::runtime_error("saving the workbook: " + what + ": " + lxw_strerror(error));
}

// One format per mix of bold and number format that the cells use, as Excel keeps its styles.
class Formats {
 public:
  explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}

  lxw_format* of(const Cell& cell) {
    if (!cell.bold && cell.format.empty()) return nullptr;
    lxw_format*& format = formats_[{cell.bold, cell.format}];
    if (format == nullptr) {
      format = workbook_add_format(workbook_);
      if (cell.bold) format_set_bold(format);
      if (!cell.format.empty()) format_set_num_format(format, cell.format.c_str());
    }
    return format;
  }

 private:
  lxw_workbook* workbook_;
  std::map<std::pair<bool, std::string>, lxw_format*> formats_;
};

}  // namespace

void save_xlsx(const nlohmann::json& state, const std::string& path) {
  const std::shared_ptr<Instance> instance = load(state);
  if (instance->active < 0) throw std::runtime_error("saving the workbook: no workbook is open");
  const Workbook& source = *instance->workbooks[static_cast<std::size_t>(instance->active)];

  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(path.c_str()));
  if (!workbook) throw std::runtime_error("saving the workbook: cannot create " + path);
  Formats formats(workbook.get());

  for (const auto& sheet : source.sheets) {
    if (sheet->type != SheetType::worksheet) continue;
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet->name.c_str());
    if (worksheet == nullptr)
      throw std::runtime_error("saving the workbook: cannot add the sheet " + sheet->name);
    for (const auto& table : sheet->tables) {
      // A table needs a data row in the file; one without data gets Excel's empty row.
      Rect range = table->range;
      if (range.rows() == 1) range.bottom += 1;
      std::vector<std::string> headers;
      for (int column = range.left; column <= range.right; ++column) {
        const CellValue* value = value_at(*sheet, range.top, column);
        headers.push_back(value ? header_text(*value) : "");
      }
      std::vector<lxw_table_column> columns(headers.size());
      std::vector<lxw_table_column*> pointers;
      for (std::size_t i = 0; i < headers.size(); ++i) {
        columns[i].header = headers[i].data();
        pointers.push_back(&columns[i]);
      }
      pointers.push_back(nullptr);
      lxw_table_options options{};
      options.name = table->name.data();
      options.columns = pointers.data();
      check(worksheet_add_table(worksheet, static_cast<lxw_row_t>(range.top - 1),
                                static_cast<lxw_col_t>(range.left - 1),
                                static_cast<lxw_row_t>(range.bottom - 1),
                                static_cast<lxw_col_t>(range.right - 1), &options),
            "table " + table->name);
    }
    for (const auto& [key, cell] : sheet->cells) {
      const auto row = static_cast<lxw_row_t>(key.first - 1);
      const auto column = static_cast<lxw_col_t>(key.second - 1);
      // A date is a number with a date format, in the file as in Excel.
      lxw_format* format = formats.of(cell);
      const std::string where = sheet->name + "!" + cell_name(key.first, key.second);
      if (const auto* text = std::get_if<std::string>(&cell.value))
        check(worksheet_write_string(worksheet, row, column, text->c_str(), format), where);
      else if (const auto* number = std::get_if<double>(&cell.value))
        check(worksheet_write_number(worksheet, row, column, *number, format), where);
      else if (const auto* formula = std::get_if<Formula>(&cell.value))
        check(worksheet_write_formula(worksheet, row, column, formula->text.c_str(), format),
              where);
      else if (const auto* flag = std::get_if<bool>(&cell.value))
        check(worksheet_write_boolean(worksheet, row, column, *flag ? 1 : 0, format), where);
      else
        check(worksheet_write_blank(worksheet, row, column, format), where);
    }
  }
  const bool any_worksheet =
      std::any_of(source.sheets.begin(), source.sheets.end(),
                  [](const auto& sheet) { return sheet->type == SheetType::worksheet; });
  // A file needs one worksheet; a workbook of chart sheets only gets an empty one.
  if (!any_worksheet) workbook_add_worksheet(workbook.get(), nullptr);
  const lxw_error error = workbook_close(workbook.release());
  check(error, path);
}

}  // namespace excel_model
