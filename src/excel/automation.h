// Late-bound automation: the small slice of COM's IDispatch that the Excel table needs, as a
// portable vocabulary of values and objects. The platform's way to reach a running object is
// in active_object.h.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

class Object;
using ObjectRef = std::shared_ptr<Object>;  // an empty pointer is Excel's Nothing

struct Empty {  // VT_EMPTY: a cell without a value
  bool operator==(const Empty&) const = default;
};
struct Missing {  // an optional argument that is left out
  bool operator==(const Missing&) const = default;
};
struct Null {  // VT_NULL
  bool operator==(const Null&) const = default;
};
// VT_DATE: days since 30 December 1899, the fraction being the time of day. Excel's own serial
// numbers agree from 1 March 1900 on; see tools/excel-standin/README.md for the days before.
struct Date {
  double days = 0;
  bool operator==(const Date&) const = default;
};
// VT_ERROR holding a cell error, by Excel's number for it (CVErr): 2042 is #N/A (xlErrNA),
// which travels as the code 0x800A07FA.
struct ErrorValue {
  std::int32_t code = 0;
  bool operator==(const ErrorValue&) const = default;
};

struct Value;

// A two-dimensional array of values, stored row by row.
struct Array {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<Value> items;

  const Value& at(std::size_t row, std::size_t column) const {
    return items[row * columns + column];
  }
  bool operator==(const Array&) const;
};

struct Value {
  using Data = std::variant<Empty, Missing, Null, bool, std::int32_t, double, std::string, Date,
                            ErrorValue, Array, ObjectRef>;
  Data data;

  Value() = default;
  template <class T>
  requires std::constructible_from<Data, T&&> Value(T&& value)
      : data(std::forward<T>(value)) {}  // NOLINT: implicit by design

  bool operator==(const Value& other) const { return data == other.data; }
};

inline bool Array::operator==(const Array& other) const {
  return rows == other.rows && columns == other.columns && items == other.items;
}

using Args = std::vector<Value>;

// A failed call; what() is the description that the other side supplied.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One late-bound object reference. Names are Excel's own member names.
class Object {
 public:
  virtual ~Object() = default;
  virtual Value get(std::string_view name, const Args& args = {}) = 0;
  virtual void put(std::string_view name, const Value& value, const Args& args = {}) = 0;
  virtual Value call(std::string_view name, const Args& args = {}) = 0;
};

// Accessors that fail with a clear description (in German, as the user reads it) when a value
// has another type; what names the member that gave it.
ObjectRef as_object(const Value& value, std::string_view what);
std::int32_t as_int(const Value& value, std::string_view what);
bool as_bool(const Value& value, std::string_view what);
bool is_empty(const Value& value);

}  // namespace automation
