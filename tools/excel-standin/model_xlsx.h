// Saving the stand-in's workbook as a real .xlsx file, where libxlsxwriter is available.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace excel_model {

// Writes the active workbook of a state as a real .xlsx file (chart sheets are left out).
void save_xlsx(const nlohmann::json& state, const std::string& path);

}  // namespace excel_model
