// A stand-in for one running Microsoft Excel: workbooks, sheets, cells, tables and injected
// faults, exposed as late-bound automation objects that behave like Excel's own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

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

// How a member is reached: read, set or called. A member may allow more than one.
enum class Kind : unsigned { get = 1, put = 2, call = 4 };

struct Member {
  std::string_view name;  // Excel's own spelling
  unsigned kinds;         // Kind bits

  bool allows(Kind kind) const { return (kinds & static_cast<unsigned>(kind)) != 0; }
};

// A model object as a server face sees it: each class has one table of its members, and every
// access goes through invoke() by the member's index, so a face (the socket server, IDispatch)
// serves all members without code of its own. Unknown names and wrong kinds fail here.
class ModelObject : public automation::Object {
 public:
  virtual std::string_view type_name() const = 0;
  virtual std::span<const Member> members() const = 0;
  // The index in members() of this name, matched without regard to case as IDispatch does.
  std::optional<std::size_t> find(std::string_view name) const;
  // One access to members()[index]; `value` is the new value of a put and ignored otherwise.
  virtual automation::Value invoke(std::size_t index, Kind kind, const automation::Args& args,
                                   const automation::Value& value) = 0;

  automation::Value get(std::string_view name, const automation::Args& args) final;
  void put(std::string_view name, const automation::Value& value,
           const automation::Args& args) final;
  automation::Value call(std::string_view name, const automation::Args& args) final;

 private:
  std::size_t index_of(std::string_view name) const;
};

// The model object behind a reference, or nullptr for Nothing and for other objects.
ModelObject* as_model_object(const automation::ObjectRef& object);

// The Excel.Application object. Every object reached from it keeps the instance alive.
automation::ObjectRef application(std::shared_ptr<Instance> instance);

}  // namespace excel_model
