#include "show.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <string>
#include <vector>

#include "model_state.h"

namespace standin {
namespace {

// Width on screen, counting UTF-8 code points.
std::size_t width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

void show(const nlohmann::json& state, std::ostream& out) {
  const auto& active = state.at("active_workbook");
  for (const auto& workbook : state.at("workbooks")) {
    if (workbook.at("name") != active) continue;
    const auto& sheet = workbook.at("sheets").at(0);
    out << "Workbook \"" << workbook.at("name").get<std::string>() << "\", sheet \""
        << sheet.at("name").get<std::string>() << "\"\n";
    std::map<excel_model::CellKey, std::string> texts;
    int rows = 0;
    int columns = 0;
    const nlohmann::json cells = sheet.value("cells", nlohmann::json::object());
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
      int row = 0;
      int column = 0;
      if (!excel_model::parse_cell(cell.key(), row, column)) continue;
      // The stand-in does not calculate, so a formula cell shows its formula.
      const nlohmann::json value = !cell->is_object() ? *cell
                                   : cell->contains("formula")
                                       ? cell->at("formula")
                                       : cell->value("value", nlohmann::json());
      texts[{row, column}] = value.is_string() ? value.get<std::string>() : value.dump();
      rows = std::max(rows, row);
      columns = std::max(columns, column);
    }
    std::vector<std::size_t> widths(static_cast<std::size_t>(columns) + 1, 0);
    for (const auto& [key, text] : texts)
      widths[static_cast<std::size_t>(key.second)] =
          std::max(widths[static_cast<std::size_t>(key.second)], width(text));
    for (int row = 1; row <= rows; ++row) {
      out << std::setw(4) << row;
      for (int column = 1; column <= columns; ++column) {
        const auto found = texts.find({row, column});
        const std::string text = found == texts.end() ? "" : found->second;
        out << " | " << text;
        if (column < columns)
          out << std::string(widths[static_cast<std::size_t>(column)] - width(text), ' ');
      }
      out << '\n';
    }
    for (const auto& table : sheet.value("tables", nlohmann::json::array()))
      out << "Table \"" << table.at("name").get<std::string>()
          << "\": " << table.at("range").get<std::string>() << '\n';
    return;
  }
  out << "No workbook is open\n";
}

}  // namespace standin
