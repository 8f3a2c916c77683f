// A stand-in for one running Microsoft Excel: workbooks, sheets, cells, tables and injected
// faults, exposed as late-bound automation objects that behave like Excel's own.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "excel/automation.h"

namespace excel_model {

// A state that Excel could not be in, or a state file that does not follow the format.
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Instance;  // the whole Excel: workbooks, the active one, faults

// The state format is described in tools/excel-standin/README.md.
std::shared_ptr<Instance> load(const nlohmann::json& state);
nlohmann::json dump(const Instance& instance);
// One workbook "Mappe1" with one empty worksheet "Tabelle1".
nlohmann::json default_state();

// The Excel.Application object. Every object reached from it keeps the instance alive.
automation::ObjectRef application(std::shared_ptr<Instance> instance);

// Writes the active workbook of a state as a real .xlsx file (chart sheets are left out).
void save_xlsx(const nlohmann::json& state, const std::string& path);

// Excel's enumeration values, as callers pass them.
namespace constants {
constexpr std::int32_t xlSrcRange = 1;
constexpr std::int32_t xlGuess = 0;
constexpr std::int32_t xlYes = 1;
constexpr std::int32_t xlNo = 2;
constexpr std::int32_t xlUp = -4162;
constexpr std::int32_t xlDown = -4121;
constexpr std::int32_t xlToLeft = -4159;
constexpr std::int32_t xlToRight = -4161;
constexpr std::int32_t xlShiftUp = -4162;
constexpr std::int32_t xlShiftToLeft = -4159;
}  // namespace constants

}  // namespace excel_model
