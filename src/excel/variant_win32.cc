#include "excel/variant_win32.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "excel/text_win32.h"

namespace automation::com {
namespace {

std::string hex(unsigned long code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", code);
  return text;
}

// Excel's cell errors travel as VT_ERROR with the code 0x800A0000 plus the error's number.
constexpr SCODE cell_error_base = static_cast<SCODE>(0x800A0000);

Value whole_number(long long number) {
  if (number >= std::numeric_limits<std::int32_t>::min() &&
      number <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(number);
  return static_cast<double>(number);
}

double as_double(const VARIANT& in) {
  Variant converted;
  const HRESULT result = VariantChangeType(converted.get(), const_cast<VARIANT*>(&in), 0, VT_R8);
  if (FAILED(result))
    throw Error("eine Antwort der Art " + hex(in.vt) + " l\u00e4sst sich nicht als Zahl lesen (" +
                hex(static_cast<unsigned long>(result)) + ")");
  return V_R8(converted.get());
}

void check(HRESULT result, const char* what) {
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(result))
    throw Error(std::string(what) + " (" + hex(static_cast<unsigned long>(result)) + ")");
}

// Locks a SAFEARRAY for direct access to its elements.
class ArrayLock {
 public:
  explicit ArrayLock(SAFEARRAY* array) : array_(array) {
    check(SafeArrayLock(array), "ein Feld l\u00e4sst sich nicht sperren");
  }
  ~ArrayLock() { SafeArrayUnlock(array_); }
  ArrayLock(const ArrayLock&) = delete;
  ArrayLock& operator=(const ArrayLock&) = delete;

 private:
  SAFEARRAY* array_;
};

SAFEARRAY* to_safearray(const Array& array, const DispatchOf& dispatch_of) {
  if (array.items.size() != array.rows * array.columns)
    throw Error("die Anzahl der Werte eines Felds passt nicht zu seinen Zeilen und Spalten");
  if (array.rows > std::numeric_limits<ULONG>::max() ||
      array.columns > std::numeric_limits<ULONG>::max())
    throw Error("ein Feld ist zu gro\u00df f\u00fcr Windows");
  // Dimension 1 is the row, dimension 2 the column, both counted from 1, as Excel's Range.Value.
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(array.rows), 1},
                              {static_cast<ULONG>(array.columns), 1}};
  SAFEARRAY* safearray = SafeArrayCreate(VT_VARIANT, 2, bounds);
  if (safearray == nullptr) throw std::bad_alloc();
  try {
    ArrayLock lock(safearray);
    for (std::size_t row = 0; row < array.rows; ++row) {
      for (std::size_t column = 0; column < array.columns; ++column) {
        LONG index[2] = {static_cast<LONG>(row + 1), static_cast<LONG>(column + 1)};
        void* element = nullptr;
        check(SafeArrayPtrOfIndex(safearray, index, &element),
              "ein Feld l\u00e4sst sich nicht f\u00fcllen");
        to_variant(array.at(row, column), *static_cast<VARIANT*>(element), dispatch_of);
      }
    }
  } catch (...) {
    SafeArrayDestroy(safearray);
    throw;
  }
  return safearray;
}

Array from_safearray(SAFEARRAY* safearray, const ObjectOf& object_of) {
  if (safearray == nullptr) return {};
  const UINT dimensions = SafeArrayGetDim(safearray);
  if (dimensions != 1 && dimensions != 2)
    throw Error("eine Antwort ist ein Feld mit " + std::to_string(dimensions) +
                " Dimensionen; verstanden werden nur eine oder zwei");
  VARTYPE type = VT_EMPTY;
  check(SafeArrayGetVartype(safearray, &type),
        "die Art der Werte eines Felds l\u00e4sst sich nicht lesen");
  const UINT element_size = SafeArrayGetElemsize(safearray);
  if (type != VT_VARIANT &&
      (type == VT_DECIMAL || type == VT_RECORD || element_size > sizeof(LONGLONG)))
    throw Error("eine Antwort ist ein Feld mit Werten der nicht unterst\u00fctzten Art " +
                hex(type));

  // A one-dimensional array is one row.
  LONG lower[2] = {1, 1};
  LONG upper[2] = {1, 1};
  for (UINT dimension = 1; dimension <= dimensions; ++dimension) {
    const UINT slot = dimensions == 1 ? 1 : dimension - 1;
    check(SafeArrayGetLBound(safearray, dimension, &lower[slot]), "cannot read an array's bounds");
    check(SafeArrayGetUBound(safearray, dimension, &upper[slot]), "cannot read an array's bounds");
  }
  Array array;
  array.rows = upper[0] >= lower[0] ? static_cast<std::size_t>(upper[0] - lower[0]) + 1 : 0;
  array.columns = upper[1] >= lower[1] ? static_cast<std::size_t>(upper[1] - lower[1]) + 1 : 0;
  if (array.rows == 0 || array.columns == 0) return Array{};
  array.items.reserve(array.rows * array.columns);

  ArrayLock lock(safearray);
  for (std::size_t row = 0; row < array.rows; ++row) {
    for (std::size_t column = 0; column < array.columns; ++column) {
      LONG index[2] = {lower[0] + static_cast<LONG>(row), lower[1] + static_cast<LONG>(column)};
      LONG* first = dimensions == 1 ? &index[1] : &index[0];
      void* element = nullptr;
      check(SafeArrayPtrOfIndex(safearray, first, &element), "cannot read an array");
      if (type == VT_VARIANT) {
        array.items.push_back(from_variant(*static_cast<const VARIANT*>(element), object_of));
      } else {
        // A view of the element as a VARIANT of its type; it owns nothing and is not cleared.
        VARIANT view;
        VariantInit(&view);
        view.vt = type;
        std::memcpy(&view.llVal, element, element_size);
        array.items.push_back(from_variant(view, object_of));
      }
    }
  }
  return array;
}

}  // namespace

BSTR to_bstr(std::string_view utf8) {
  const std::wstring wide = to_wide(utf8);
  if (wide.size() > std::numeric_limits<UINT>::max() / 2)
    throw Error("ein Text ist zu lang f\u00fcr Windows");
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

std::string from_bstr(BSTR text) {
  if (text == nullptr) return {};
  return to_utf8(std::wstring_view(text, SysStringLen(text)));
}

void to_variant(const Value& value, VARIANT& out, const DispatchOf& dispatch_of) {
  VariantInit(&out);
  std::visit(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Empty>) {
          out.vt = VT_EMPTY;
        } else if constexpr (std::is_same_v<T, Missing>) {
          out.vt = VT_ERROR;
          out.scode = DISP_E_PARAMNOTFOUND;
        } else if constexpr (std::is_same_v<T, Null>) {
          out.vt = VT_NULL;
        } else if constexpr (std::is_same_v<T, bool>) {
          out.boolVal = item ? VARIANT_TRUE : VARIANT_FALSE;
          out.vt = VT_BOOL;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          out.lVal = item;
          out.vt = VT_I4;
        } else if constexpr (std::is_same_v<T, double>) {
          out.dblVal = item;
          out.vt = VT_R8;
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.bstrVal = to_bstr(item);
          out.vt = VT_BSTR;
        } else if constexpr (std::is_same_v<T, Date>) {
          out.date = item.days;
          out.vt = VT_DATE;
        } else if constexpr (std::is_same_v<T, ErrorValue>) {
          if (item.code < 0 || item.code > 0xFFFF)
            throw Error("der Zellfehler " + std::to_string(item.code) +
                        " hat keinen VT_ERROR-Code");
          out.scode = cell_error_base + item.code;
          out.vt = VT_ERROR;
        } else if constexpr (std::is_same_v<T, Array>) {
          out.parray = to_safearray(item, dispatch_of);
          out.vt = VT_ARRAY | VT_VARIANT;
        } else {
          static_assert(std::is_same_v<T, ObjectRef>);
          out.pdispVal = item == nullptr ? nullptr : dispatch_of(item);
          out.vt = VT_DISPATCH;
        }
      },
      value.data);
}

Value from_variant(const VARIANT& in, const ObjectOf& object_of) {
  if (in.vt & VT_BYREF) {
    if (in.vt == (VT_BYREF | VT_VARIANT)) {
      if (in.pvarVal == nullptr) throw Error("eine Antwort verweist auf keinen Wert");
      return from_variant(*in.pvarVal, object_of);
    }
    Variant copy;
    check(VariantCopyInd(copy.get(), const_cast<VARIANT*>(&in)),
          "cannot follow a reference in an answer");
    return from_variant(*copy, object_of);
  }
  if (in.vt & VT_ARRAY) return from_safearray(in.parray, object_of);
  switch (in.vt) {
    case VT_EMPTY:
      return Empty{};
    case VT_NULL:
      return Null{};
    case VT_BOOL:
      return in.boolVal != VARIANT_FALSE;
    case VT_I1:
      return std::int32_t{in.cVal};
    case VT_UI1:
      return std::int32_t{in.bVal};
    case VT_I2:
      return std::int32_t{in.iVal};
    case VT_UI2:
      return std::int32_t{in.uiVal};
    case VT_I4:
      return std::int32_t{in.lVal};
    case VT_INT:
      return std::int32_t{in.intVal};
    case VT_UI4:
      return whole_number(in.ulVal);
    case VT_UINT:
      return whole_number(in.uintVal);
    case VT_I8:
      return whole_number(in.llVal);
    case VT_UI8:
      if (in.ullVal > static_cast<ULONGLONG>(std::numeric_limits<std::int32_t>::max()))
        return static_cast<double>(in.ullVal);
      return static_cast<std::int32_t>(in.ullVal);
    case VT_R4:
      return double{in.fltVal};
    case VT_R8:
      return in.dblVal;
    case VT_DATE:
      return Date{in.date};
    case VT_CY:
    case VT_DECIMAL:
      return as_double(in);
    case VT_BSTR:
      return from_bstr(in.bstrVal);
    case VT_ERROR:
      if (in.scode == DISP_E_PARAMNOTFOUND) return Missing{};
      if ((static_cast<unsigned long>(in.scode) & 0xFFFF0000) !=
          static_cast<unsigned long>(cell_error_base))
        throw Error("eine Antwort ist der Fehlercode " + hex(static_cast<unsigned long>(in.scode)));
      return ErrorValue{static_cast<std::int32_t>(in.scode & 0xFFFF)};
    case VT_DISPATCH:
      if (in.pdispVal == nullptr) return ObjectRef{};
      return object_of(in.pdispVal);
    case VT_UNKNOWN: {
      if (in.punkVal == nullptr) return ObjectRef{};
      IDispatch* dispatch = nullptr;
      if (FAILED(in.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
          dispatch == nullptr)
        throw Error("eine Antwort ist ein Objekt ohne Automatisierungsschnittstelle");
      ObjectRef object = object_of(dispatch);
      dispatch->Release();
      return object;
    }
    default:
      throw Error("eine Antwort der nicht unterst\u00fctzten Art " + hex(in.vt));
  }
}

}  // namespace automation::com
