// Writes the active workbook as a real .xlsx so that what an import produced can be opened in
// Excel or LibreOffice.
#include "model_xlsx.h"

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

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

// What libxlsxwriter cannot write, for the cells of one sheet file: error values (written as 0
// first) and the quote prefix.
struct Finish {
  std::map<std::string, std::string> errors;  // cell reference, error name
  std::vector<std::string> prefixed;          // cell references
};

// The opening tag of cell `ref` in a sheet's XML and where its element ends.
struct CellElement {
  std::size_t begin = 0;
  std::size_t tag_end = 0;  // after the opening tag's '>'
  std::size_t end = 0;      // after "</c>" or "/>"
};

CellElement find_cell(const std::string& xml, const std::string& ref) {
  const std::size_t begin = xml.find("<c r=\"" + ref + "\"");
  if (begin == std::string::npos)
    throw std::runtime_error("saving the workbook: cell " + ref + " is missing in the file");
  CellElement cell{begin, xml.find('>', begin) + 1, 0};
  cell.end = xml[cell.tag_end - 2] == '/' ? cell.tag_end : xml.find("</c>", cell.tag_end) + 4;
  return cell;
}

// The style index in a cell's opening tag, 0 when it has none.
std::size_t style_of(const std::string& tag) {
  const std::size_t at = tag.find(" s=\"");
  return at == std::string::npos ? 0 : std::stoul(tag.substr(at + 4));
}

std::string with_style(const std::string& tag, std::size_t style) {
  const std::size_t at = tag.find(" s=\"");
  const std::string attribute = " s=\"" + std::to_string(style) + "\"";
  if (at == std::string::npos)
    return tag.substr(0, tag.find('"', 6) + 1) + attribute + tag.substr(tag.find('"', 6) + 1);
  return tag.substr(0, at) + attribute + tag.substr(tag.find('"', at + 4) + 1);
}

// Adds to cellXfs a copy of each style that prefixed cells use, with Excel's quotePrefix, and
// gives those cells the copy.
void add_quote_prefix(std::string& styles, std::vector<std::string*> sheets,
                      const std::vector<const Finish*>& finishes) {
  const std::size_t list = styles.find("<cellXfs count=\"");
  const std::size_t list_end = styles.find("</cellXfs>", list);
  if (list == std::string::npos || list_end == std::string::npos)
    throw std::runtime_error("saving the workbook: the styles have no cell formats");
  std::vector<std::string> xfs;
  for (std::size_t at = styles.find("<xf ", list); at < list_end; at = styles.find("<xf ", at)) {
    const std::size_t tag_end = styles.find('>', at) + 1;
    const std::size_t end =
        styles[tag_end - 2] == '/' ? tag_end : styles.find("</xf>", tag_end) + 5;
    xfs.push_back(styles.substr(at, end - at));
    at = end;
  }
  std::map<std::size_t, std::size_t> copies;  // style, its copy with the prefix
  std::string added;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    for (const std::string& ref : finishes[i]->prefixed) {
      std::string& xml = *sheets[i];
      const CellElement cell = find_cell(xml, ref);
      const std::string tag = xml.substr(cell.begin, cell.tag_end - cell.begin);
      const std::size_t style = style_of(tag);
      if (style >= xfs.size()) throw std::runtime_error("saving the workbook: unknown style");
      auto [copy, is_new] = copies.try_emplace(style, xfs.size() + copies.size());
      if (is_new) added += "<xf quotePrefix=\"1\"" + xfs[style].substr(3);
      xml.replace(cell.begin, cell.tag_end - cell.begin, with_style(tag, copy->second));
    }
  }
  styles.insert(list_end, added);
  const std::size_t count = list + std::string("<cellXfs count=\"").size();
  styles.replace(count, styles.find('"', count) - count,
                 std::to_string(xfs.size() + copies.size()));
}

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, content, in order

void check_zip(int status, const std::string& path) {
  if (status != UNZ_OK)
    throw std::runtime_error("saving the workbook: " + path + ": zip error " +
                             std::to_string(status));
}

// The entries of the zip file that libxlsxwriter wrote, inflated, in their order.
ZipEntries read_zip(const std::string& path) {
  const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(path.c_str()), unzClose);
  if (!zip) throw std::runtime_error("saving the workbook: cannot read back " + path);
  ZipEntries entries;
  for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip.get())) {
    check_zip(status, path);
    unz_file_info64 info{};
    std::string name(1024, '\0');
    check_zip(
        unzGetCurrentFileInfo64(zip.get(), &info, name.data(), name.size(), nullptr, 0, nullptr, 0),
        path);
    name.resize(std::min<std::size_t>(info.size_filename, name.size()));
    std::string content(info.uncompressed_size, '\0');
    check_zip(unzOpenCurrentFile(zip.get()), path);
    std::size_t done = 0;
    while (done < content.size()) {
      const std::size_t part = std::min<std::size_t>(content.size() - done, 1 << 30);
      const int read =
          unzReadCurrentFile(zip.get(), content.data() + done, static_cast<unsigned>(part));
      if (read <= 0) check_zip(read < 0 ? read : UNZ_BADZIPFILE, path);
      done += static_cast<std::size_t>(read);
    }
    check_zip(unzCloseCurrentFile(zip.get()), path);  // also checks the entry's CRC
    entries.emplace_back(std::move(name), std::move(content));
  }
  return entries;
}

// Writes the entries deflated, as Excel does, with zip64 records where sizes need them.
void write_zip(const std::string& path, const ZipEntries& entries) {
  const std::unique_ptr<void, int (*)(zipFile)> zip(
      zipOpen64(path.c_str(), APPEND_STATUS_CREATE),
      [](zipFile file) { return zipClose(file, nullptr); });
  if (!zip) throw std::runtime_error("saving the workbook: cannot write " + path);
  for (const auto& [name, content] : entries) {
    const zip_fileinfo info{};
    check_zip(
        zipOpenNewFileInZip64(zip.get(), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, content.size() >= 0xffffffffu),
        path);
    for (std::size_t done = 0; done < content.size();) {
      const std::size_t part = std::min<std::size_t>(content.size() - done, 1 << 30);
      check_zip(zipWriteInFileInZip(zip.get(), content.data() + done, static_cast<unsigned>(part)),
                path);
      done += part;
    }
    check_zip(zipCloseFileInZip(zip.get()), path);
  }
}

// Puts the error values and the quote prefix into the saved file.
void finish(const std::string& path, const std::vector<Finish>& finishes) {
  ZipEntries entries = read_zip(path);
  const auto entry = [&entries](const std::string& name) -> std::string& {
    for (auto& [entry_name, content] : entries)
      if (entry_name == name) return content;
    throw std::runtime_error("saving the workbook: the file has no " + name);
  };
  std::vector<std::string*> sheets;
  std::vector<const Finish*> pending;
  for (std::size_t i = 0; i < finishes.size(); ++i) {
    std::string& xml = entry("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
    for (const auto& [ref, name] : finishes[i].errors) {
      const CellElement cell = find_cell(xml, ref);
      std::string tag = xml.substr(cell.begin, cell.tag_end - cell.begin);
      tag.insert(tag.size() - 1, " t=\"e\"");
      xml.replace(cell.begin, cell.end - cell.begin, tag + "<v>" + name + "</v></c>");
    }
    sheets.push_back(&xml);
    pending.push_back(&finishes[i]);
  }
  add_quote_prefix(entry("xl/styles.xml"), sheets, pending);
  write_zip(path, entries);
}

}  // namespace

void save_xlsx(const nlohmann::json& state, const std::string& path) {
  const std::shared_ptr<Instance> instance = load(state);
  if (instance->active < 0) throw std::runtime_error("saving the workbook: no workbook is open");
  const Workbook& source = *instance->workbooks[static_cast<std::size_t>(instance->active)];

  std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(path.c_str()));
  if (!workbook) throw std::runtime_error("saving the workbook: cannot create " + path);
  Formats formats(workbook.get());

  std::vector<Finish> finishes;  // per worksheet, in the order of the files
  bool unfinished = false;
  for (const auto& sheet : source.sheets) {
    if (sheet->type != SheetType::worksheet) continue;
    Finish& to_finish = finishes.emplace_back();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), sheet->name.c_str());
    if (worksheet == nullptr)
      throw std::runtime_error("saving the workbook: cannot add the sheet " + sheet->name);
    for (const auto& table : sheet->tables) {
      // A table needs a data row in the file; one without data gets Excel's empty row (a totals
      // row then stands in for it). A hidden header row is not the file's table's.
      Rect range = table->range;
      const bool totals = table->show_totals && data_rows(*table) > 0;
      if (data_rows(*table) == 0 && !table->show_totals) range.bottom += 1;
      if (!table->show_headers) range.top += 1;
      std::vector<std::string> headers = column_names(*sheet, *table);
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
      options.no_header_row = table->show_headers ? LXW_FALSE : LXW_TRUE;
      options.total_row = totals ? LXW_TRUE : LXW_FALSE;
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
      const std::string ref = cell_name(key.first, key.second);
      const std::string where = sheet->name + "!" + ref;
      if (cell.prefix) to_finish.prefixed.push_back(ref);
      if (const auto* error = std::get_if<CellError>(&cell.value)) {
        to_finish.errors[ref] = cell_error_name(*error);
        check(worksheet_write_number(worksheet, row, column, 0, format), where);
      } else if (const auto* text = std::get_if<std::string>(&cell.value))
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
    unfinished = unfinished || !to_finish.errors.empty() || !to_finish.prefixed.empty();
  }
  const bool any_worksheet =
      std::any_of(source.sheets.begin(), source.sheets.end(),
                  [](const auto& sheet) { return sheet->type == SheetType::worksheet; });
  // A file needs one worksheet; a workbook of chart sheets only gets an empty one.
  if (!any_worksheet) workbook_add_worksheet(workbook.get(), nullptr);
  const lxw_error error = workbook_close(workbook.release());
  check(error, path);
  if (unfinished) finish(path, finishes);
}

}  // namespace excel_model
