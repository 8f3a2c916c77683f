// What `excel-standin show` prints, on every platform.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace standin {

// The active workbook's first sheet as a grid of its used cells, and where its tables are.
void show(const nlohmann::json& state, std::ostream& out);

// A cell of the state file as Excel shows it: dates as YYYY-MM-DD (with the time where there is
// one), other numbers in the General format, TRUE and FALSE, error values by name; the stand-in
// does not calculate, so a formula cell shows its formula.
std::string cell_text(const nlohmann::json& cell);

}  // namespace standin
