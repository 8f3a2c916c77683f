// Stand-in Excel states for tests: one workbook "Mappe1" with one worksheet "Tabelle1".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline nlohmann::json one_sheet(nlohmann::json cells = nlohmann::json::object(),
                                nlohmann::json tables = nlohmann::json::array(),
                                nlohmann::json faults = nlohmann::json::array()) {
  return {{"workbooks",
           {{{"name", "Mappe1"},
             {"sheets", {{{"name", "Tabelle1"}, {"cells", cells}, {"tables", tables}}}}}}},
          {"active_workbook", "Mappe1"},
          {"faults", faults}};
}

// A table "ZUGFERD" at A1 with these header texts (at most 26) and one old data row: "alt" in its
// first column, "ja" in its last.
inline nlohmann::json zugferd_table_with(const std::vector<std::string>& headers) {
  auto cells = nlohmann::json::object();
  const auto column = [](std::size_t index) {
    return std::string(1, static_cast<char>('A' + index));
  };
  for (std::size_t i = 0; i < headers.size(); ++i) cells[column(i) + "1"] = headers[i];
  cells["A2"] = "alt";
  cells[column(headers.size() - 1) + "2"] = "ja";
  return one_sheet(cells,
                   {{{"name", "ZUGFERD"}, {"range", "A1:" + column(headers.size() - 1) + "2"}}});
}
