// What `excel-standin show` prints, on every platform.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

namespace standin {

// The active workbook's first sheet as a grid of its used cells, and where its tables are.
void show(const nlohmann::json& state, std::ostream& out);

}  // namespace standin
