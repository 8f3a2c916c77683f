#include "com_server_win32.h"

#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "excel/text_win32.h"
#include "excel/type_name_win32.h"
#include "excel/variant_win32.h"
#include "model_state.h"

namespace standin {

// {3C7D9642-AD24-44B6-944E-CFE653A3794B}
const CLSID standin_clsid = {
    0x3c7d9642, 0xad24, 0x44b6, {0x94, 0x4e, 0xcf, 0xe6, 0x53, 0xa3, 0x79, 0x4b}};

namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Value;
using excel_model::Kind;
namespace com = automation::com;

// Asked of an argument object to find out whether it is one of ours, and which model object.
// {77389228-6F61-4199-B772-64E909E4A867}
const IID own_object_iid = {
    0x77389228, 0x6f61, 0x4199, {0xb7, 0x72, 0x64, 0xe9, 0x09, 0xe4, 0xa8, 0x67}};

// Member ids are the index in the class's member table plus one; this one is outside them all.
constexpr DISPID command_id = 0x7ffe0001;

// Excel's code for a failed member call that carries a description.
constexpr SCODE excel_call_failed = static_cast<SCODE>(0x800A03EC);
constexpr SCODE excel_busy_editing = static_cast<SCODE>(0x800AC472);

struct Server {
  std::shared_ptr<excel_model::Instance> instance;
  std::optional<std::chrono::steady_clock::time_point> busy_since;
  // Round trips besides the calls: member ids and type information asked for. A client that
  // keeps them per type asks no more once it has met each type.
  long long lookups = 0;
};

BSTR description_bstr(const std::string& text) {
  try {
    return com::to_bstr(text);
  } catch (const std::exception&) {
    return SysAllocString(L"the stand-in's description is not valid UTF-8");
  }
}

HRESULT fail(EXCEPINFO* info, SCODE code, const std::string& description) {
  if (info != nullptr) {
    *info = EXCEPINFO{};
    info->bstrSource = SysAllocString(L"Microsoft Excel");
    info->bstrDescription = description_bstr(description);
    info->scode = code;
  }
  return DISP_E_EXCEPTION;
}

// Counts references; deletes itself with the last.
template <class Interface>
class Counted : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  virtual ~Counted() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// One model object as IDispatch. Every member is served from the object's member table: no
// member has code of its own here.
class Dispatch : public Counted<IDispatch> {
 public:
  Dispatch(Server& server, ObjectRef object, bool application)
      : server_(server),
        object_(std::move(object)),
        model_(excel_model::as_model_object(object_)),
        application_(application) {}

  const ObjectRef& object() const { return object_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == own_object_iid) {
      AddRef();
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ++server_.lookups;
    try {
      *info = com::type_name_info(model_->type_name());
    } catch (const std::exception&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Named arguments are not served; only the member's own name gets an id.
    if (application_ && _wcsicmp(names[0], command_member) == 0) {
      ids[0] = command_id;
    } else {
      // A busy Excel refuses the lookup too; it has no EXCEPINFO, so the code is its result.
      if (const HRESULT busy = busy_answer(nullptr); busy != S_OK) return busy;
      ++server_.lookups;
      std::optional<std::size_t> index;
      try {
        index = model_->find(com::to_utf8(names[0]));
      } catch (const std::exception&) {
      }
      if (!index) return DISP_E_UNKNOWNNAME;
      ids[0] = static_cast<DISPID>(*index + 1);
    }
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    if (params == nullptr) return E_INVALIDARG;
    if (application_ && id == command_id) return command(*params, result, info);
    if (const HRESULT busy = busy_answer(info); busy != S_OK) return busy;
    excel_model::Instance& instance = *server_.instance;
    // An Excel that crashes: the caller is left waiting for an answer that never comes.
    if (instance.quit_after && instance.calls >= *instance.quit_after)
      TerminateProcess(GetCurrentProcess(), 3);

    const auto members = model_->members();
    if (id < 1 || static_cast<std::size_t>(id) > members.size()) return DISP_E_MEMBERNOTFOUND;
    const auto index = static_cast<std::size_t>(id - 1);
    const bool is_put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const UINT named = is_put ? 1 : 0;
    if (params->cNamedArgs != named) return DISP_E_NONAMEDARGS;
    if (is_put && (params->rgdispidNamedArgs == nullptr ||
                   params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->cArgs < 1))
      return DISP_E_PARAMNOTOPTIONAL;
    Kind kind = Kind::get;
    if (is_put)
      kind = Kind::put;
    else if ((flags & DISPATCH_PROPERTYGET) != 0 && members[index].allows(Kind::get))
      kind = Kind::get;
    else if ((flags & DISPATCH_METHOD) != 0 && members[index].allows(Kind::call))
      kind = Kind::call;
    else if ((flags & DISPATCH_METHOD) != 0 && !members[index].allows(Kind::get))
      kind = Kind::call;  // the model says which kinds this member has

    try {
      const com::ObjectOf object_of = [](IDispatch* dispatch) -> ObjectRef {
        IDispatch* own = nullptr;
        if (FAILED(dispatch->QueryInterface(own_object_iid, reinterpret_cast<void**>(&own))) ||
            own == nullptr)
          throw automation::Error("Type mismatch: an object that Excel did not make");
        ObjectRef object = static_cast<Dispatch*>(own)->object();
        own->Release();
        return object;
      };
      // DISPPARAMS holds the arguments last first, after the put's value.
      Args args;
      for (UINT i = params->cArgs; i > named; --i)
        args.push_back(com::from_variant(params->rgvarg[i - 1], object_of));
      Value value;
      if (is_put) value = com::from_variant(params->rgvarg[0], object_of);
      const Value answer = model_->invoke(index, kind, args, value);
      if (result != nullptr) {
        VariantInit(result);
        com::to_variant(answer, *result, [this](const ObjectRef& object) -> IDispatch* {
          return new Dispatch(server_, object, false);
        });
      }
      return S_OK;
    } catch (const std::exception& error) {
      return fail(info, excel_call_failed, error.what());
    }
  }

 private:
  // A busy answer while the busy time lasts, else S_OK: the call was not carried out. Without
  // info (a member lookup) the code is always the result.
  HRESULT busy_answer(EXCEPINFO* info) {
    excel_model::Instance& instance = *server_.instance;
    if (!instance.busy || instance.calls < instance.busy->after) return S_OK;
    const auto now = std::chrono::steady_clock::now();
    if (!server_.busy_since) server_.busy_since = now;
    if (now - *server_.busy_since >= std::chrono::duration<double>(instance.busy->seconds))
      return S_OK;
    ++instance.busy->rejected;
    const auto code = static_cast<HRESULT>(instance.busy->code);
    if (info == nullptr || !instance.busy->in_excepinfo) return code;
    return fail(
        info, code,
        code == excel_busy_editing ? "Excel is busy: a cell is being edited" : "Excel is busy");
  }

  HRESULT command(const DISPPARAMS& params, VARIANT* result, EXCEPINFO* info) {
    if (params.cArgs != 1 || params.rgvarg[0].vt != VT_BSTR) return DISP_E_BADPARAMCOUNT;
    const std::string what = com::to_utf8(params.rgvarg[0].bstrVal);
    std::string answer;
    try {
      if (what == "dump") {
        nlohmann::json state = excel_model::dump(*server_.instance);
        state["calls"] = excel_model::calls(*server_.instance);
        state["lookups"] = server_.lookups;
        answer = state.dump();
      } else if (what == "pid") {
        answer = std::to_string(GetCurrentProcessId());
      } else if (what == "stop") {
        PostQuitMessage(0);
      } else {
        return fail(info, E_INVALIDARG, "unknown stand-in command \"" + what + "\"");
      }
      if (result != nullptr) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = com::to_bstr(answer);
      }
    } catch (const std::exception& error) {
      return fail(info, E_FAIL, error.what());
    }
    return S_OK;
  }

  Server& server_;
  ObjectRef object_;
  excel_model::ModelObject* model_;  // the same object, as the model serves it
  bool application_;
};

std::string hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

[[noreturn]] void fail_with(const std::string& what, HRESULT code) {
  const std::string message = com::system_message(code);
  throw ServerError(what + ": " + (message.empty() ? "failed" : message) + " (" + hex(code) + ")");
}

class Apartment {
 public:
  Apartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result)) fail_with("COM", result);
  }
  ~Apartment() { CoUninitialize(); }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
};

}  // namespace

void serve_com(std::shared_ptr<excel_model::Instance> instance) {
  Apartment apartment;
  Server server{std::move(instance), std::nullopt};
  IUnknown* running = nullptr;
  if (SUCCEEDED(GetActiveObject(standin_clsid, nullptr, &running))) {
    running->Release();
    throw ServerError("an Excel stand-in is already running");
  }
  auto* application = new Dispatch(server, excel_model::application(server.instance), true);
  DWORD cookie = 0;
  const HRESULT registered =
      RegisterActiveObject(application, standin_clsid, ACTIVEOBJECT_STRONG, &cookie);
  if (FAILED(registered)) {
    application->Release();
    fail_with("registering the stand-in", registered);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  RevokeActiveObject(cookie, nullptr);
  // Clients that still hold objects find it gone from now on.
  CoDisconnectObject(application, 0);
  application->Release();
}

std::string ask_running(const std::string& command) {
  Apartment apartment;
  IUnknown* unknown = nullptr;
  HRESULT result = GetActiveObject(standin_clsid, nullptr, &unknown);
  if (result == MK_E_UNAVAILABLE) throw ServerError("no Excel stand-in is running");
  if (FAILED(result)) fail_with("finding the stand-in", result);
  IDispatch* dispatch = nullptr;
  result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  if (FAILED(result)) fail_with("reaching the stand-in", result);
  std::wstring name = command_member;
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  result = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(result)) {
    dispatch->Release();
    fail_with("the running Excel is no stand-in", result);
  }
  com::Variant argument;
  argument.get()->vt = VT_BSTR;
  argument.get()->bstrVal = com::to_bstr(command);
  DISPPARAMS params{argument.get(), nullptr, 1, 0};
  com::Variant answer;
  EXCEPINFO info{};
  result = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                            answer.get(), &info, nullptr);
  dispatch->Release();
  const std::string description = com::to_utf8(info.bstrDescription ? info.bstrDescription : L"");
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (FAILED(result)) {
    if (!description.empty()) throw ServerError("the Excel stand-in refused: " + description);
    fail_with("the stand-in's " + command, result);
  }
  return (*answer).vt == VT_BSTR ? com::to_utf8((*answer).bstrVal) : std::string();
}

}  // namespace standin
