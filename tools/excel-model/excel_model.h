// A stand-in for one running Microsoft Excel: workbooks, sheets, cells, tables and injected
// faults, exposed as late-bound automation objects that behave like Excel's own.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "excel/automation.h"
#include "excel/excel_constants.h"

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
// Every get, put and call that reached a member of this instance's objects, carried out or
// failed: the round trips its clients paid for. Unknown names are not counted.
long long calls(const Instance& instance);
// One workbook "Mappe1" with one empty worksheet "Tabelle1".
nlohmann::json default_state();

// The Excel.Application object. Every object reached from it keeps the instance alive.
automation::ObjectRef application(std::shared_ptr<Instance> instance);

}  // namespace excel_model
