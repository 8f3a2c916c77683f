#include "excel/automation.h"

#include <cmath>
#include <string>

namespace automation {

ObjectRef as_object(const Value& value, std::string_view what) {
  const auto* object = std::get_if<ObjectRef>(&value.data);
  if (object == nullptr) throw Error("Excel gab f\u00fcr " + std::string(what) + " kein Objekt");
  if (*object == nullptr)
    throw Error("Excel gab f\u00fcr " + std::string(what) + " kein Objekt (Nothing)");
  return *object;
}

std::int32_t as_int(const Value& value, std::string_view what) {
  if (const auto* number = std::get_if<std::int32_t>(&value.data)) return *number;
  // COM servers may hand back whole numbers as doubles.
  if (const auto* number = std::get_if<double>(&value.data)) {
    if (std::trunc(*number) == *number && *number >= -2147483648.0 && *number <= 2147483647.0)
      return static_cast<std::int32_t>(*number);
  }
  throw Error("Excel gab f\u00fcr " + std::string(what) + " keine ganze Zahl");
}

bool as_bool(const Value& value, std::string_view what) {
  if (const auto* flag = std::get_if<bool>(&value.data)) return *flag;
  throw Error("Excel gab f\u00fcr " + std::string(what) + " weder True noch False");
}

bool is_empty(const Value& value) { return std::holds_alternative<Empty>(value.data); }

}  // namespace automation
