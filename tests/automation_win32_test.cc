// The COM client against a fake IDispatch in this process, which records what it receives and
// answers what each test scripts.
#include "excel/automation_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "excel/active_object.h"
#include "excel/text_win32.h"
#include "excel/type_name_win32.h"
#include "excel/variant_win32.h"

namespace automation {
namespace {

using namespace std::chrono_literals;
using com::Variant;

std::wstring text_of(const VARIANT& variant) {
  return std::wstring(variant.bstrVal, SysStringLen(variant.bstrVal));
}

// One Invoke as the fake received it; args in DISPPARAMS order (last argument first).
struct ReceivedCall {
  DISPID id = DISPID_UNKNOWN;
  WORD flags = 0;
  LCID locale = 0;
  std::vector<DISPID> named;
  std::deque<Variant> args;
  bool wants_result = false;
};

// A scripted IDispatch. It is owned by the test; the reference count shows that the client
// gives back every reference it takes.
class FakeDispatch : public IDispatch {
 public:
  using Answer = std::function<HRESULT(const ReceivedCall&, VARIANT* result, EXCEPINFO* info)>;

  explicit FakeDispatch(std::wstring type_name = L"") : type_name_(std::move(type_name)) {}
  virtual ~FakeDispatch() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = type_name_.empty() ? 0 : 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    ++type_queries;
    *info = nullptr;
    if (type_name_.empty()) return E_NOTIMPL;
    *info = com::type_name_info(com::to_utf8(type_name_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    if (count != 1 || locale != 1033) return E_INVALIDARG;
    const std::wstring name = names[0];
    ++name_queries[name];
    if (name_answer) {
      const HRESULT result = name_answer();
      if (FAILED(result)) return result;
    }
    const auto found = members.find(name);
    if (found == members.end()) {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = found->second;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    ReceivedCall& call = calls.emplace_back();
    call.id = id;
    call.flags = flags;
    call.locale = locale;
    call.named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
    for (UINT index = 0; index < params->cArgs; ++index)
      VariantCopy(call.args.emplace_back().get(), &params->rgvarg[index]);
    call.wants_result = result != nullptr;
    if (!answer) return S_OK;
    return answer(call, result, info);
  }

  std::map<std::wstring, DISPID> members{
      {L"Value", 6}, {L"Item", 170}, {L"Add", 181}, {L"Range", 197}, {L"Name", 110}};
  Answer answer;
  std::function<HRESULT()> name_answer;  // consulted before each GetIDsOfNames
  std::deque<ReceivedCall> calls;
  std::map<std::wstring, int> name_queries;
  int type_queries = 0;
  ULONG refs = 1;

 private:
  std::wstring type_name_;
};

// Answers every call with one value.
FakeDispatch::Answer answer_with(std::function<void(VARIANT*)> fill) {
  return [fill](const ReceivedCall&, VARIANT* result, EXCEPINFO*) {
    if (result != nullptr) fill(result);
    return S_OK;
  };
}

// A clock that moves only when the client waits; the waits are kept.
class BusyWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com::set_busy_wait({60s, [this] { return now_; },
                        [this](std::chrono::milliseconds duration) {
                          waits_.push_back(duration);
                          now_ += duration;
                        }});
  }
  void TearDown() override { com::set_busy_wait({}); }

  std::chrono::milliseconds waited() const {
    std::chrono::milliseconds total{0};
    for (const auto wait : waits_) total += wait;
    return total;
  }

  std::chrono::steady_clock::time_point now_{};
  std::vector<std::chrono::milliseconds> waits_;
};

using ComClient = BusyWaitTest;

TEST_F(ComClient, GetPassesArgumentsLastFirstWithTheirTypes) {
  FakeDispatch fake;
  {
    const ObjectRef object = com::wrap_dispatch(&fake);
    object->get("Item", {2, 3});
    object->call("Add", {Missing{}, true, 1.5, Null{}, Empty{}, std::string("ZUGFERD")});
    object->call("Add", {automation::Date{45366.5}, automation::ErrorValue{2042}});
  }
  ASSERT_EQ(fake.calls.size(), 3u);

  const ReceivedCall& item = fake.calls[0];
  EXPECT_EQ(item.id, 170);
  EXPECT_EQ(item.flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(item.locale, 1033u);
  EXPECT_TRUE(item.named.empty());
  EXPECT_TRUE(item.wants_result);
  ASSERT_EQ(item.args.size(), 2u);
  EXPECT_EQ((*item.args[0]).vt, VT_I4);
  EXPECT_EQ((*item.args[0]).lVal, 3);
  EXPECT_EQ((*item.args[1]).vt, VT_I4);
  EXPECT_EQ((*item.args[1]).lVal, 2);

  const ReceivedCall& add = fake.calls[1];
  EXPECT_EQ(add.id, 181);
  EXPECT_EQ(add.flags, DISPATCH_METHOD);
  ASSERT_EQ(add.args.size(), 6u);
  EXPECT_EQ((*add.args[0]).vt, VT_BSTR);
  EXPECT_EQ(text_of(*add.args[0]), L"ZUGFERD");
  EXPECT_EQ((*add.args[1]).vt, VT_EMPTY);
  EXPECT_EQ((*add.args[2]).vt, VT_NULL);
  EXPECT_EQ((*add.args[3]).vt, VT_R8);
  EXPECT_EQ((*add.args[3]).dblVal, 1.5);
  EXPECT_EQ((*add.args[4]).vt, VT_BOOL);
  EXPECT_EQ((*add.args[4]).boolVal, VARIANT_TRUE);
  EXPECT_EQ((*add.args[5]).vt, VT_ERROR);
  EXPECT_EQ((*add.args[5]).scode, DISP_E_PARAMNOTFOUND);

  // A date goes as VT_DATE, a cell error as VT_ERROR with Excel's code (0x800A07FA is #N/A).
  const ReceivedCall& typed = fake.calls[2];
  ASSERT_EQ(typed.args.size(), 2u);
  EXPECT_EQ((*typed.args[0]).vt, VT_ERROR);
  EXPECT_EQ(static_cast<std::uint32_t>((*typed.args[0]).scode), 0x800A07FAu);
  EXPECT_EQ((*typed.args[1]).vt, VT_DATE);
  EXPECT_EQ((*typed.args[1]).date, 45366.5);
  EXPECT_EQ(fake.refs, 1u);
}

TEST_F(ComClient, PutPassesTheValueAsTheNamedPropertyPutArgument) {
  FakeDispatch fake;
  const ObjectRef object = com::wrap_dispatch(&fake);
  object->put("Value", std::string("x"));
  object->put("Item", 7, {1, std::string("B")});

  ASSERT_EQ(fake.calls.size(), 2u);
  for (const ReceivedCall& call : fake.calls) {
    EXPECT_EQ(call.flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(call.locale, 1033u);
    ASSERT_EQ(call.named.size(), 1u);
    EXPECT_EQ(call.named[0], DISPID_PROPERTYPUT);
  }
  EXPECT_EQ(fake.calls[0].id, 6);
  ASSERT_EQ(fake.calls[0].args.size(), 1u);
  EXPECT_EQ(text_of(*fake.calls[0].args[0]), L"x");

  const ReceivedCall& item = fake.calls[1];
  ASSERT_EQ(item.args.size(), 3u);
  EXPECT_EQ((*item.args[0]).vt, VT_I4);
  EXPECT_EQ((*item.args[0]).lVal, 7);
  EXPECT_EQ(text_of(*item.args[1]), L"B");
  EXPECT_EQ((*item.args[2]).lVal, 1);
}

TEST_F(ComClient, ArraysGoAsVariantSafeArraysCountedFromOneRowsFirst) {
  FakeDispatch fake;
  const ObjectRef object = com::wrap_dispatch(&fake);

  Array row{1, 11, {}};
  for (int column = 1; column <= 11; ++column)
    row.items.push_back(column == 5 ? Value(Null{}) : Value(std::to_string(column)));
  Array grid{2, 3, {1, 2, 3, 4, 5, 6}};
  object->put("Value", row);
  object->put("Value", grid);

  ASSERT_EQ(fake.calls.size(), 2u);
  struct Case {
    const Array& sent;
    const VARIANT& received;
  };
  for (const Case& one : {Case{row, *fake.calls[0].args[0]}, Case{grid, *fake.calls[1].args[0]}}) {
    SCOPED_TRACE(std::to_string(one.sent.rows) + " x " + std::to_string(one.sent.columns));
    ASSERT_EQ(one.received.vt, VT_ARRAY | VT_VARIANT);
    SAFEARRAY* array = one.received.parray;
    ASSERT_EQ(SafeArrayGetDim(array), 2u);
    LONG bound = 0;
    SafeArrayGetLBound(array, 1, &bound);
    EXPECT_EQ(bound, 1);
    SafeArrayGetUBound(array, 1, &bound);
    EXPECT_EQ(bound, static_cast<LONG>(one.sent.rows));
    SafeArrayGetLBound(array, 2, &bound);
    EXPECT_EQ(bound, 1);
    SafeArrayGetUBound(array, 2, &bound);
    EXPECT_EQ(bound, static_cast<LONG>(one.sent.columns));
  }

  SAFEARRAY* sent_row = (*fake.calls[0].args[0]).parray;
  for (LONG column = 1; column <= 11; ++column) {
    LONG index[2] = {1, column};
    Variant item;
    ASSERT_EQ(SafeArrayGetElement(sent_row, index, item.get()), S_OK);
    if (column == 5) {
      EXPECT_EQ((*item).vt, VT_NULL);
    } else {
      ASSERT_EQ((*item).vt, VT_BSTR);
      EXPECT_EQ(text_of(*item), std::to_wstring(column));
    }
  }
  SAFEARRAY* sent_grid = (*fake.calls[1].args[0]).parray;
  LONG second_row_first_column[2] = {2, 1};
  Variant item;
  ASSERT_EQ(SafeArrayGetElement(sent_grid, second_row_first_column, item.get()), S_OK);
  EXPECT_EQ((*item).lVal, 4);
}

TEST_F(ComClient, TextRoundTripsAsUtf16) {
  const std::string text = "W\xC3\xA4hrung \xF0\x9D\x84\x9E";  // "Währung" and U+1D11E
  FakeDispatch fake;
  fake.answer = answer_with([](VARIANT* result) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(L"W\u00E4hrung \xD834\xDD1E");
  });
  const ObjectRef object = com::wrap_dispatch(&fake);
  object->put("Name", text);
  EXPECT_EQ(text_of(*fake.calls[0].args[0]), L"W\u00E4hrung \xD834\xDD1E");
  EXPECT_EQ(object->get("Name"), Value(text));

  try {
    object->put("Name", std::string("\xC3("));
    ADD_FAILURE() << "invalid UTF-8 was sent";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "ein Text ist kein g\u00fcltiges UTF-8");
  }
}

// A SAFEARRAY of VARIANT with the given bounds, filled with row * 10 + column (zero-based).
SAFEARRAY* make_grid(LONG rows, LONG row_lower, LONG columns, LONG column_lower) {
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), row_lower},
                              {static_cast<ULONG>(columns), column_lower}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  for (LONG row = 0; row < rows; ++row) {
    for (LONG column = 0; column < columns; ++column) {
      LONG index[2] = {row_lower + row, column_lower + column};
      VARIANT item;
      VariantInit(&item);
      item.vt = VT_I4;
      item.lVal = row * 10 + column;
      SafeArrayPutElement(array, index, &item);
    }
  }
  return array;
}

TEST_F(ComClient, ResultsBecomeValues) {
  static LONG referenced = 41;
  struct Case {
    const char* name;
    std::function<void(VARIANT*)> fill;
    Value expected;
  };
  const std::vector<Case> cases = {
      {"empty", [](VARIANT* v) { v->vt = VT_EMPTY; }, Empty{}},
      {"null", [](VARIANT* v) { v->vt = VT_NULL; }, Null{}},
      {"short", [](VARIANT* v) { v->vt = VT_I2, v->iVal = -7; }, std::int32_t{-7}},
      {"long", [](VARIANT* v) { v->vt = VT_I4, v->lVal = 123456; }, std::int32_t{123456}},
      {"double", [](VARIANT* v) { v->vt = VT_R8, v->dblVal = 2.5; }, 2.5},
      {"true", [](VARIANT* v) { v->vt = VT_BOOL, v->boolVal = VARIANT_TRUE; }, true},
      {"false", [](VARIANT* v) { v->vt = VT_BOOL, v->boolVal = VARIANT_FALSE; }, false},
      {"null text", [](VARIANT* v) { v->vt = VT_BSTR, v->bstrVal = nullptr; }, std::string()},
      {"date", [](VARIANT* v) { v->vt = VT_DATE, v->date = 45000.5; }, automation::Date{45000.5}},
      {"currency", [](VARIANT* v) { v->vt = VT_CY, v->cyVal.int64 = 123400; }, 12.34},
      {"cell error", [](VARIANT* v) { v->vt = VT_ERROR, v->scode = 0x800A07FA; },
       automation::ErrorValue{2042}},
      {"newer cell error", [](VARIANT* v) { v->vt = VT_ERROR, v->scode = 0x800A07FD; },
       automation::ErrorValue{2045}},
      {"by reference", [](VARIANT* v) { v->vt = VT_BYREF | VT_I4, v->plVal = &referenced; },
       std::int32_t{41}},
      {"nothing", [](VARIANT* v) { v->vt = VT_DISPATCH, v->pdispVal = nullptr; }, ObjectRef{}},
      {"grid from 1",
       [](VARIANT* v) { v->vt = VT_ARRAY | VT_VARIANT, v->parray = make_grid(2, 1, 3, 1); },
       Array{2, 3, {0, 1, 2, 10, 11, 12}}},
      {"grid from 0 and 5",
       [](VARIANT* v) { v->vt = VT_ARRAY | VT_VARIANT, v->parray = make_grid(3, 0, 2, 5); },
       Array{3, 2, {0, 1, 10, 11, 20, 21}}},
      {"list of texts",
       [](VARIANT* v) {
         SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
         LONG index = 0;
         BSTR first = SysAllocString(L"a");
         SafeArrayPutElement(array, &index, first);
         SysFreeString(first);
         v->vt = VT_ARRAY | VT_BSTR;
         v->parray = array;
       },
       Array{1, 2, {std::string("a"), std::string()}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    FakeDispatch fake;
    fake.answer = answer_with(one.fill);
    EXPECT_EQ(com::wrap_dispatch(&fake)->get("Value"), one.expected);
    EXPECT_EQ(fake.refs, 1u);
  }
}

TEST_F(ComClient, ObjectResultsAreWrappedAndPassBackAsTheSameObject) {
  FakeDispatch parent;
  FakeDispatch child;
  parent.answer = [&child](const ReceivedCall& call, VARIANT* result, EXCEPINFO*) {
    if (call.id == 197) {  // Range
      child.AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = &child;
    }
    return S_OK;
  };
  child.answer = answer_with([](VARIANT* v) { v->vt = VT_I4, v->lVal = 5; });
  {
    const ObjectRef object = com::wrap_dispatch(&parent);
    const ObjectRef range = as_object(object->get("Range"), "Range");
    EXPECT_EQ(child.refs, 2u);
    EXPECT_EQ(range->get("Value"), Value(std::int32_t{5}));
    EXPECT_EQ(child.calls.size(), 1u);

    object->call("Add", {range, ObjectRef{}});
    const ReceivedCall& add = parent.calls.back();
    ASSERT_EQ(add.args.size(), 2u);
    EXPECT_EQ((*add.args[0]).vt, VT_DISPATCH);
    EXPECT_EQ((*add.args[0]).pdispVal, nullptr);
    EXPECT_EQ((*add.args[1]).vt, VT_DISPATCH);
    EXPECT_EQ((*add.args[1]).pdispVal, static_cast<IDispatch*>(&child));
  }
  // The recorded arguments still hold their copies; drop them before counting.
  parent.calls.clear();
  EXPECT_EQ(parent.refs, 1u);
  EXPECT_EQ(child.refs, 1u);
}

TEST_F(ComClient, ObjectsFromElsewhereCannotBePassed) {
  struct Foreign : Object {
    Value get(std::string_view, const Args&) override { return {}; }
    void put(std::string_view, const Value&, const Args&) override {}
    Value call(std::string_view, const Args&) override { return {}; }
  };
  FakeDispatch fake;
  const ObjectRef object = com::wrap_dispatch(&fake);
  EXPECT_THROW(object->call("Add", {std::make_shared<Foreign>()}), Error);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ComClient, MemberIdsAreAskedOncePerTypeAndName) {
  // Two Ranges reached through different members, so that each is asked for its type.
  FakeDispatch sheet(L"_Worksheet");
  FakeDispatch first(L"Range");
  FakeDispatch second(L"Range");
  FakeDispatch other(L"ListRow");
  FakeDispatch untyped;
  const std::map<DISPID, FakeDispatch*> answers{
      {197, &first}, {170, &second}, {181, &other}, {110, &untyped}};
  sheet.answer = [&answers](const ReceivedCall& call, VARIANT* result, EXCEPINFO*) {
    FakeDispatch* answer = answers.at(call.id);
    answer->AddRef();
    result->vt = VT_DISPATCH;
    result->pdispVal = answer;
    return S_OK;
  };
  const ObjectRef object = com::wrap_dispatch(&sheet);
  std::vector<ObjectRef> reached;
  for (const char* member : {"Range", "Item", "Add", "Name"})
    reached.push_back(as_object(object->get(member), member));
  for (int round = 0; round < 2; ++round)
    for (const ObjectRef& one : reached) one->get("Value");

  EXPECT_EQ(first.type_queries, 1);
  EXPECT_EQ(second.type_queries, 1);
  EXPECT_EQ(first.name_queries[L"Value"] + second.name_queries[L"Value"], 1);
  EXPECT_EQ(first.calls.size(), 2u);
  EXPECT_EQ(second.calls.size(), 2u);
  EXPECT_EQ(other.name_queries[L"Value"], 1);
  EXPECT_EQ(untyped.name_queries[L"Value"], 1);
}

TEST_F(ComClient, NewObjectsOfAKnownOriginAreNotAskedForTheirType) {
  // Each row hands out a new Range, as ListRow.Range does in Excel: after the first, its type
  // costs no call, and with a type, neither do its member ids.
  struct Case {
    const wchar_t* row_type;
    const wchar_t* range_type;
    std::size_t later_name_queries;
  };
  for (const Case& one : {Case{L"ListRow", L"Range", 0}, Case{L"", L"", 2}}) {
    SCOPED_TRACE(one.row_type);
    FakeDispatch row(one.row_type);
    std::deque<FakeDispatch> ranges;
    row.answer = [&](const ReceivedCall&, VARIANT* result, EXCEPINFO*) {
      FakeDispatch& range = ranges.emplace_back(one.range_type);
      range.AddRef();
      result->vt = VT_DISPATCH;
      result->pdispVal = &range;
      return S_OK;
    };
    const ObjectRef object = com::wrap_dispatch(&row);
    for (int index = 0; index < 3; ++index)
      as_object(object->get("Range"), "Range")->put("Value", index);

    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].type_queries, 1);
    EXPECT_EQ(ranges[1].type_queries + ranges[2].type_queries, 0);
    EXPECT_EQ(ranges[1].name_queries.size() + ranges[2].name_queries.size(),
              one.later_name_queries);
    EXPECT_EQ(row.type_queries, 1);
    EXPECT_EQ(row.name_queries[L"Range"], 1);
    for (const FakeDispatch& range : ranges) {
      ASSERT_EQ(range.calls.size(), 1u);
      EXPECT_EQ(range.calls[0].id, 6);
      EXPECT_EQ(range.refs, 1u);
    }
  }
}

// The description the client gives when the fake answers with answer.
std::string failure_of(FakeDispatch& fake, FakeDispatch::Answer answer,
                       std::string_view member = "Value") {
  fake.answer = std::move(answer);
  try {
    com::wrap_dispatch(&fake)->put(member, 1);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no failure)";
}

FakeDispatch::Answer fail_with(HRESULT code) {
  return [code](const ReceivedCall&, VARIANT*, EXCEPINFO*) { return code; };
}

HRESULT STDMETHODCALLTYPE fill_in_later(EXCEPINFO* info) {
  info->bstrDescription = SysAllocString(L"Die Methode 'Value' ist fehlgeschlagen. \r\n");
  info->scode = static_cast<SCODE>(0x800A03EC);
  return S_OK;
}

TEST_F(ComClient, FailuresNameTheMemberTheReasonAndTheCode) {
  struct Case {
    const char* name;
    FakeDispatch::Answer answer;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"description filled in later",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->pfnDeferredFillIn = fill_in_later;
         return DISP_E_EXCEPTION;
       },
       "Range.Value: Die Methode 'Value' ist fehlgeschlagen. (0x800A03EC)"},
      {"description given at once",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->bstrDescription = SysAllocString(L"Unable to set the Value property");
         info->scode = static_cast<SCODE>(0x800A03EC);
         return DISP_E_EXCEPTION;
       },
       "Range.Value: Unable to set the Value property (0x800A03EC)"},
      {"only wCode, filled in later",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->pfnDeferredFillIn = [](EXCEPINFO* later) -> HRESULT {
           later->wCode = 1004;
           later->bstrDescription = SysAllocString(L"Application-defined error");
           return S_OK;
         };
         return DISP_E_EXCEPTION;
       },
       "Range.Value: Application-defined error (0x800A03EC)"},
      {"only wCode, no description",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->wCode = 9;
         return DISP_E_EXCEPTION;
       },
       "Range.Value: der Aufruf ist fehlgeschlagen (0x800A0009)"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    FakeDispatch fake(L"Range");
    EXPECT_EQ(failure_of(fake, one.answer), one.expected);
    EXPECT_EQ(fake.refs, 1u);
  }
}

// Each way COM says that the server process is gone, in the call that lost it or any later one.
TEST_F(ComClient, ExcelGoneAwayIsSaidForEachCodeOfIt) {
  const HRESULT codes[] = {static_cast<HRESULT>(0x800706BA), static_cast<HRESULT>(0x800706BE),
                           static_cast<HRESULT>(0x800706BF), static_cast<HRESULT>(0x80010108),
                           static_cast<HRESULT>(0x80010007), static_cast<HRESULT>(0x80010012),
                           static_cast<HRESULT>(0x800401FD)};
  for (const HRESULT code : codes) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    SCOPED_TRACE(hex);
    const std::string gone = "Range.Value: Excel ist nicht mehr erreichbar, es wurde beendet " +
                             std::string("oder ist abgest\u00fcrzt (") + hex + ")";
    FakeDispatch fake(L"Range");
    EXPECT_EQ(failure_of(fake, fail_with(code)), gone);
    // Named for the member lookup as well, which is where a new object meets it first.
    FakeDispatch lookup(L"Range");
    lookup.name_answer = [code] { return code; };
    EXPECT_EQ(failure_of(lookup, nullptr), gone);
    EXPECT_TRUE(waits_.empty()) << "a lost Excel is not waited for";
  }
}

TEST_F(ComClient, FailuresWithoutOwnWordingTakeTheSystemText) {
  FakeDispatch fake(L"_Workbook");
  const std::string failure = failure_of(fake, fail_with(E_INVALIDARG), "Item");
  EXPECT_TRUE(failure.starts_with("Workbook.Item: ")) << failure;
  EXPECT_TRUE(failure.ends_with(" (0x80070057)")) << failure;
  // "The parameter is incorrect" on Windows, "Invalid parameter" under Wine.
  EXPECT_NE(failure.find("arameter"), std::string::npos) << failure;
}

TEST_F(ComClient, AnUnknownMemberIsNamed) {
  FakeDispatch fake(L"Range");
  EXPECT_EQ(failure_of(fake, nullptr, "Valeu"),
            "Range.Valeu: Excel kennt kein Element namens Valeu (0x80020006)");
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ComClient, ABusyExcelIsWaitedFor) {
  struct Case {
    const char* name;
    FakeDispatch::Answer busy;
  };
  const std::vector<Case> cases = {
      {"call rejected", fail_with(RPC_E_CALL_REJECTED)},
      {"retry later", fail_with(RPC_E_SERVERCALL_RETRYLATER)},
      {"cell being edited, in EXCEPINFO",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->pfnDeferredFillIn = [](EXCEPINFO* later) -> HRESULT {
           later->scode = static_cast<SCODE>(0x800AC472);
           return S_OK;
         };
         return DISP_E_EXCEPTION;
       }},
      {"cell being edited, in EXCEPINFO's wCode",
       [](const ReceivedCall&, VARIANT*, EXCEPINFO* info) {
         info->wCode = 0xC472;
         return DISP_E_EXCEPTION;
       }},
      {"cell being edited, as the call's own result", fail_with(static_cast<HRESULT>(0x800AC472))},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    waits_.clear();
    FakeDispatch fake(L"ListRows");
    int carried_out = 0;
    fake.answer = [&](const ReceivedCall& call, VARIANT* result, EXCEPINFO* info) {
      if (fake.calls.size() <= 2) return one.busy(call, result, info);
      ++carried_out;
      result->vt = VT_I4;
      result->lVal = 9;
      return S_OK;
    };
    EXPECT_EQ(com::wrap_dispatch(&fake)->call("Add"), Value(std::int32_t{9}));
    EXPECT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(carried_out, 1);
    EXPECT_EQ(waits_, (std::vector<std::chrono::milliseconds>{100ms, 200ms}));
  }
}

TEST_F(ComClient, ABusyExcelIsWaitedForWhenAskedForMemberIds) {
  for (const HRESULT busy : {RPC_E_CALL_REJECTED, static_cast<HRESULT>(0x800AC472)}) {
    SCOPED_TRACE(busy);
    waits_.clear();
    FakeDispatch fake(L"Range");
    int refused = 0;
    fake.name_answer = [&refused, busy] { return refused++ < 1 ? busy : S_OK; };
    com::wrap_dispatch(&fake)->put("Value", 1);
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(waits_.size(), 1u);
  }
}

TEST_F(ComClient, TheMemberLookupAndTheCallShareOneLimit) {
  FakeDispatch fake(L"ListRows");
  int refused = 0;
  fake.name_answer = [&refused] { return refused++ < 3 ? RPC_E_CALL_REJECTED : S_OK; };
  const std::string failure = failure_of(fake, fail_with(RPC_E_CALL_REJECTED), "Add");
  EXPECT_TRUE(failure.starts_with("ListRows.Add: Excel war nach 60 Sekunden noch besch\u00e4ftigt"))
      << failure;
  EXPECT_EQ(waited(), 60s);
}

TEST_F(ComClient, ExcelBusyBeyondTheLimitFailsTheCall) {
  FakeDispatch fake(L"ListRows");
  const std::string failure = failure_of(fake, fail_with(RPC_E_CALL_REJECTED), "Add");
  EXPECT_TRUE(
      failure.starts_with("ListRows.Add: Excel war nach 60 Sekunden noch besch\u00e4ftigt: "))
      << failure;
  EXPECT_TRUE(failure.ends_with(" (0x80010001)")) << failure;
  EXPECT_EQ(waited(), 60s);
  // The waits grow from 100 ms to one second each.
  ASSERT_GE(waits_.size(), 5u);
  EXPECT_EQ(std::vector(waits_.begin(), waits_.begin() + 5),
            (std::vector<std::chrono::milliseconds>{100ms, 200ms, 400ms, 800ms, 1000ms}));
}

TEST(BusyWait, KeepsTheThreadsWindowMessagesGoing) {
  // The real clock and wait, for one second: a single-threaded apartment that stops handling its
  // messages while it waits can hang the calls coming in.
  com::set_busy_wait({1s, {}, {}});
  static int handled = 0;
  handled = 0;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_APP) ++handled;
    return DefWindowProcW(window, message, w, l);
  };
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ZugferdImportBusyWaitTest";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  FakeDispatch fake(L"ListRows");
  fake.answer = [window](const ReceivedCall&, VARIANT*, EXCEPINFO*) {
    PostMessageW(window, WM_APP, 0, 0);
    return RPC_E_CALL_REJECTED;
  };
  const std::string failure = failure_of(fake, fake.answer, "Add");
  com::set_busy_wait({});
  DestroyWindow(window);

  EXPECT_TRUE(failure.starts_with("ListRows.Add: Excel war nach 1 Sekunde noch besch\u00e4ftigt: "))
      << failure;
  EXPECT_TRUE(failure.ends_with(" (0x80010001)")) << failure;
  // Every refused call but the last is followed by a wait, which handles the message it posted.
  ASSERT_GE(fake.calls.size(), 2u);
  EXPECT_EQ(handled, static_cast<int>(fake.calls.size()) - 1);
}

TEST_F(ComClient, ComIsReadyWithAMessageFilterWhileObjectsLiveAndUndoneAfter) {
  // On a thread of its own, so that nothing else has made COM ready there.
  std::thread([] {
    FakeDispatch fake;
    {
      const ObjectRef object = com::wrap_dispatch(&fake);
      IMessageFilter* filter = nullptr;
      ASSERT_EQ(CoRegisterMessageFilter(nullptr, &filter), S_OK);
      ASSERT_NE(filter, nullptr);
      EXPECT_EQ(filter->RetryRejectedCall(nullptr, 59'000, SERVERCALL_RETRYLATER), 100u);
      EXPECT_EQ(filter->RetryRejectedCall(nullptr, 60'000, SERVERCALL_RETRYLATER), DWORD(-1));
      EXPECT_EQ(filter->RetryRejectedCall(nullptr, 0, SERVERCALL_REJECTED), DWORD(-1));
      EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL),
                DWORD(PENDINGMSG_WAITDEFPROCESS));
      CoRegisterMessageFilter(filter, nullptr);
      filter->Release();
    }
    // S_FALSE here would mean that COM was left initialised.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    IMessageFilter* left = nullptr;
    CoRegisterMessageFilter(nullptr, &left);
    EXPECT_EQ(left, nullptr);
    CoUninitialize();
    EXPECT_EQ(fake.refs, 1u);
  }).join();
}

TEST(GetActiveObject, AnUnknownProgramIsNotRegistered) {
  try {
    get_active_object("ZugferdImport.NoSuchProgram");
    ADD_FAILURE() << "an object was found";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "ZugferdImport.NoSuchProgram: Excel ist nicht installiert oder nicht registriert "
                 "(0x800401F3)");
  }
}

TEST(GetActiveObject, ExcelNotRunningFailsWithAClearDescription) {
  // Without Excel (or the stand-in) registered here the ProgID is unknown; with it registered but
  // not running, there is no running object. Either way the user reads why.
  std::string text;
  try {
    get_active_object("Excel.Application");
  } catch (const Error& error) {
    text = error.what();
  }
  if (text.empty()) GTEST_SKIP() << "an Excel is running here";
  const bool not_registered =
      text ==
          "Excel.Application: Excel ist nicht installiert oder nicht registriert (0x800401F3)" ||
      text == "Excel.Application: Excel ist nicht installiert oder nicht registriert (0x80040154)";
  const bool not_running = text.starts_with("Excel.Application: kein laufendes Excel gefunden") &&
                           text.ends_with("(0x800401E3)");
  EXPECT_TRUE(not_registered || not_running) << text;
}

// A ProgID mapped to a class of its own for the length of a test. Wine reads such mappings only
// from HKEY_LOCAL_MACHINE; where that cannot be written, the test is skipped.
class RegisteredProgId {
 public:
  RegisteredProgId(const wchar_t* prog_id, const wchar_t* clsid) : prog_id_(prog_id) {
    const std::wstring key = std::wstring(L"Software\\Classes\\") + prog_id + L"\\CLSID";
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
      return;
    const DWORD size = static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t));
    registered_ = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                                 size) == ERROR_SUCCESS;
    RegCloseKey(handle);
  }
  ~RegisteredProgId() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"Software\\Classes\\") + prog_id_).c_str());
  }
  bool registered() const { return registered_; }

 private:
  std::wstring prog_id_;
  bool registered_ = false;
};

// A class of its own for each test: CTest runs them side by side, and the running object table is
// shared by every process in the Wine prefix.
constexpr const wchar_t* not_running_clsid = L"{5B1E2C8A-7F3D-4E61-9A0B-2D4C6E8F1A3B}";
constexpr const wchar_t* running_clsid = L"{5B1E2C8A-7F3D-4E61-9A0B-2D4C6E8F1A3D}";

TEST(GetActiveObject, NoRunningObjectGivesBothReasons) {
  const RegisteredProgId prog_id(L"ZugferdImport.NotRunning", not_running_clsid);
  if (!prog_id.registered()) GTEST_SKIP() << "cannot register a ProgID here";
  try {
    get_active_object("ZugferdImport.NotRunning");
    ADD_FAILURE() << "an object was found";
  } catch (const Error& error) {
    const std::string text = error.what();
    EXPECT_TRUE(text.starts_with("ZugferdImport.NotRunning: kein laufendes Excel gefunden"))
        << text;
    EXPECT_NE(text.find("den Fokus verloren"), std::string::npos) << text;
    EXPECT_NE(text.find("als Administrator"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("(0x800401E3)")) << text;
  }
}

TEST(GetActiveObject, ARegisteredRunningObjectIsReached) {
  const RegisteredProgId prog_id(L"ZugferdImport.Running", running_clsid);
  if (!prog_id.registered()) GTEST_SKIP() << "cannot register a ProgID here";
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  FakeDispatch fake;
  fake.answer = answer_with([](VARIANT* v) {
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocString(L"Microsoft Excel");
  });
  CLSID clsid;
  CLSIDFromString(running_clsid, &clsid);
  DWORD cookie = 0;
  ASSERT_EQ(RegisterActiveObject(&fake, clsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
  {
    const ObjectRef application = get_active_object("ZugferdImport.Running");
    EXPECT_EQ(application->get("Name"), Value(std::string("Microsoft Excel")));
  }
  RevokeActiveObject(cookie, nullptr);
  CoUninitialize();
  EXPECT_EQ(fake.refs, 1u);
}

}  // namespace
}  // namespace automation
