// Stand-in Excel states for tests: one workbook "Mappe1" with one worksheet "Tabelle1".
#pragma once

#include <nlohmann/json.hpp>

inline nlohmann::json one_sheet(nlohmann::json cells = nlohmann::json::object(),
                                nlohmann::json tables = nlohmann::json::array(),
                                nlohmann::json faults = nlohmann::json::array()) {
  return {{"workbooks",
           {{{"name", "Mappe1"},
             {"sheets", {{{"name", "Tabelle1"}, {"cells", cells}, {"tables", tables}}}}}}},
          {"active_workbook", "Mappe1"},
          {"faults", faults}};
}
