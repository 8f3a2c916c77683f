// Automation values as COM VARIANTs and back, shared by the COM client and the stand-in Excel's
// COM server. Objects cross through the two callbacks, since each side wraps them its own way.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <functional>
#include <string>
#include <string_view>

#include "excel/automation.h"

namespace automation::com {

// An owned VARIANT, cleared when it goes.
class Variant {
 public:
  Variant() { VariantInit(&variant_); }
  ~Variant() { VariantClear(&variant_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  VARIANT* get() { return &variant_; }
  const VARIANT& operator*() const { return variant_; }

 private:
  VARIANT variant_;
};

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR text) : text_(text) {}
  ~Bstr() { SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR get() const { return text_; }
  BSTR* out() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  BSTR release() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
  }

 private:
  BSTR text_ = nullptr;
};

BSTR to_bstr(std::string_view utf8);  // fails with Error on invalid UTF-8 or without memory
std::string from_bstr(BSTR text);     // a null BSTR is the empty text

// The dispatch pointer for an object argument, as a new reference (never null: Nothing is
// handled before the call). Fails with Error for objects that cannot cross.
using DispatchOf = std::function<IDispatch*(const ObjectRef&)>;
// The object for a non-null dispatch pointer in a result; it takes its own reference.
using ObjectOf = std::function<ObjectRef(IDispatch*)>;

// Fills out, which must be empty, with value. Missing is VT_ERROR DISP_E_PARAMNOTFOUND, a cell
// error VT_ERROR 0x800A0000 plus its number, a Date VT_DATE, an array a SAFEARRAY of VARIANT with
// bounds [1..rows][1..columns], Nothing a null VT_DISPATCH.
void to_variant(const Value& value, VARIANT& out, const DispatchOf& dispatch_of);

// The value of a VARIANT: references are followed; small integers are int32, other numbers and
// currency double, VT_DATE a Date; a one- or two-dimensional array with any lower bounds becomes
// an Array; Excel's cell errors (VT_ERROR 0x800A0000 plus the number) become ErrorValues.
Value from_variant(const VARIANT& in, const ObjectOf& object_of);

}  // namespace automation::com
