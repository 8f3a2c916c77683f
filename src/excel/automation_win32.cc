// Windows automation: Excel's objects reached through COM's IDispatch, by name (late binding).
#include "excel/automation_win32.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "excel/active_object.h"
#include "excel/text_win32.h"
#include "excel/variant_win32.h"

namespace automation::com {
namespace {

using namespace std::chrono_literals;

// Excel's macro language speaks US English: texts handed over are read the same way whatever the
// user's regional settings.
constexpr LCID invoke_locale = 1033;

// Codes seen when Excel has gone away: during the call that lost it, on every call after it, when
// the connection was closed, and the forms COM gives them while a process dies or after it died.
constexpr HRESULT gone_away_codes[] = {
    static_cast<HRESULT>(0x800706BA),  // RPC_S_SERVER_UNAVAILABLE
    static_cast<HRESULT>(0x800706BE),  // RPC_S_CALL_FAILED
    static_cast<HRESULT>(0x800706BF),  // RPC_S_CALL_FAILED_DNE
    static_cast<HRESULT>(0x80010108),  // RPC_E_DISCONNECTED
    static_cast<HRESULT>(0x80010007),  // RPC_E_SERVER_DIED
    static_cast<HRESULT>(0x80010012),  // RPC_E_SERVER_DIED_DNE
    static_cast<HRESULT>(0x800401FD),  // CO_E_OBJNOTCONNECTED
};
// What Excel answers while a cell is being edited; no message filter helps there.
constexpr SCODE excel_busy_editing = static_cast<SCODE>(0x800AC472);

BusyWait& busy_wait() {
  static BusyWait wait;
  return wait;
}

std::chrono::steady_clock::time_point busy_now() {
  const BusyWait& wait = busy_wait();
  return wait.now ? wait.now() : std::chrono::steady_clock::now();
}

// When the get, put or call under way began: its type and member lookups and the call itself share
// one limit for waiting on a busy Excel.
thread_local std::optional<std::chrono::steady_clock::time_point> call_started;

class CallTimer {
 public:
  CallTimer() : outermost_(!call_started) {
    if (outermost_) call_started = busy_now();
  }
  ~CallTimer() {
    if (outermost_) call_started.reset();
  }
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  bool outermost_;
};

// Waits while keeping this apartment's window messages going, as a single-threaded apartment
// must.
void wait_handling_messages(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left <= 0ms) return;
    const DWORD woken = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()),
                                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void busy_sleep(std::chrono::milliseconds duration) {
  const BusyWait& wait = busy_wait();
  if (wait.sleep)
    wait.sleep(duration);
  else
    wait_handling_messages(duration);
}

std::string hex(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// Codes whose system text is missing or says nothing to a user.
std::string own_wording(HRESULT code, std::string_view member) {
  switch (code) {
    case MK_E_UNAVAILABLE:
      return "kein laufendes Excel gefunden. Excel meldet sich erst an, wenn sein Fenster einmal "
             "den Fokus verloren hat: in ein anderes Fenster klicken, dann in Excel, und neu "
             "starten. Ein als Administrator gestartetes Programm erreicht ein normal gestartetes "
             "Excel nicht, und umgekehrt";
    case CO_E_CLASSSTRING:
    case REGDB_E_CLASSNOTREG:
      return "Excel ist nicht installiert oder nicht registriert";
    case DISP_E_UNKNOWNNAME:
      return "Excel kennt kein Element namens " + std::string(member);
    default:
      break;
  }
  if (std::find(std::begin(gone_away_codes), std::end(gone_away_codes), code) !=
      std::end(gone_away_codes))
    return "Excel ist nicht mehr erreichbar, es wurde beendet oder ist abgest\u00fcrzt";
  return {};
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
    text.pop_back();
  return text;
}

// An EXCEPINFO whose texts are freed with it.
struct ExceptionInfo : EXCEPINFO {
  ExceptionInfo() : EXCEPINFO{} {}
  ~ExceptionInfo() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
  }
  ExceptionInfo(const ExceptionInfo&) = delete;
  ExceptionInfo& operator=(const ExceptionInfo&) = delete;
};

// The code an EXCEPINFO carries: its scode, or for a server that fills in only wCode, that code
// as the HRESULT Visual Basic makes of it (FACILITY_CONTROL); 0 when it carries none.
HRESULT exception_code(const EXCEPINFO& info) {
  if (info.scode != 0) return info.scode;
  if (info.wCode != 0) return static_cast<HRESULT>(0x800A0000u + info.wCode);
  return 0;
}

// "what: [context: ]text (code)": the server's own description, else ours, else the system's.
std::string describe(std::string_view what, std::string_view member, HRESULT result,
                     const EXCEPINFO* info, std::string_view context = {}) {
  HRESULT code = result;
  std::string text;
  if (result == DISP_E_EXCEPTION && info != nullptr) {
    if (const HRESULT carried = exception_code(*info); carried != 0) code = carried;
    text = trimmed(from_bstr(info->bstrDescription));
  }
  if (text.empty()) text = own_wording(code, member);
  if (text.empty()) text = system_message(code);
  if (text.empty() && code != result) text = system_message(result);
  if (text.empty()) text = "der Aufruf ist fehlgeschlagen";
  std::string description = std::string(what) + ": ";
  if (!context.empty()) description += std::string(context) + ": ";
  return description + text + " (" + hex(code) + ")";
}

// Excel gives "a cell is being edited" inside EXCEPINFO or as the call's own result.
bool is_busy(HRESULT result, const EXCEPINFO& info) {
  return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER ||
         result == excel_busy_editing ||
         (result == DISP_E_EXCEPTION && exception_code(info) == excel_busy_editing);
}

// Makes one call, waiting while Excel is busy: such a call was never carried out, so asking
// again is no repeat of it. attempt(EXCEPINFO&) returns the call's result.
template <class Attempt>
void call_waiting(std::string_view what, std::string_view member, Attempt attempt) {
  const auto limit = busy_wait().limit;
  const auto start = call_started.value_or(busy_now());
  auto delay = std::chrono::milliseconds(100);
  for (;;) {
    ExceptionInfo info;
    const HRESULT result = attempt(static_cast<EXCEPINFO&>(info));
    if (SUCCEEDED(result)) return;
    if (result == DISP_E_EXCEPTION && info.pfnDeferredFillIn != nullptr)
      info.pfnDeferredFillIn(&info);
    if (!is_busy(result, info)) throw Error(describe(what, member, result, &info));
    const auto waited = busy_now() - start;
    if (waited >= limit) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
      throw Error(describe(what, member, result, &info,
                           "Excel war nach " + std::to_string(seconds) +
                               (seconds == 1 ? " Sekunde" : " Sekunden") +
                               " noch besch\u00e4ftigt"));
    }
    busy_sleep(std::min(delay, std::chrono::ceil<std::chrono::milliseconds>(limit - waited)));
    delay = std::min(delay * 2, std::chrono::milliseconds(1000));
  }
}

// Asks COM to retry calls that a busy Excel rejects for later, within the same overall limit.
// Wine does not consult it; call_waiting covers that and the calls rejected outright.
class MessageFilter : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
      *object = static_cast<IMessageFilter*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static instance that is never freed.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsed, DWORD reject_type) override {
    const auto waited =
        call_started ? busy_now() - *call_started
                     : std::chrono::steady_clock::duration(std::chrono::milliseconds(elapsed));
    if (reject_type == SERVERCALL_RETRYLATER && waited < busy_wait().limit)
      return 100;                   // ask again in 100 ms
    return static_cast<DWORD>(-1);  // give up: the call fails as rejected
  }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
    return PENDINGMSG_WAITDEFPROCESS;
  }
};

// COM ready on this thread, with our message filter, for as long as any object lives.
class Session {
 public:
  Session() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A thread that already joined another apartment keeps it; calls work there too.
    if (FAILED(result) && result != RPC_E_CHANGED_MODE)
      throw Error(describe("COM", "", result, nullptr));
    initialized_ = SUCCEEDED(result);
    static MessageFilter filter;
    filter_registered_ = SUCCEEDED(CoRegisterMessageFilter(&filter, &previous_filter_));
  }
  ~Session() {
    if (filter_registered_) {
      CoRegisterMessageFilter(previous_filter_, nullptr);
      if (previous_filter_ != nullptr) previous_filter_->Release();
    }
    if (initialized_) CoUninitialize();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Member ids by type name, then member name: new objects of a known type ask no more.
  std::map<std::string, std::map<std::string, DISPID, std::less<>>, std::less<>> dispids;
  // The type of the object that "Type.Member" answered last time (empty: it had none), so that
  // each new Range need not be asked for its type. A member that answers objects of several
  // types (Sheets.Item) would lend the first one's type to the next; a run asks those once.
  std::map<std::string, std::string, std::less<>> result_types;

 private:
  bool initialized_ = false;
  bool filter_registered_ = false;
  IMessageFilter* previous_filter_ = nullptr;
};

// The name of the object's type from its type information; empty when it offers none.
// Definitely none (as opposed to a failure to answer) is reported through definite.
std::string fetch_type(IDispatch* dispatch, bool& definite) {
  ITypeInfo* info = nullptr;
  const HRESULT result = dispatch->GetTypeInfo(0, invoke_locale, &info);
  definite = result == E_NOTIMPL || result == DISP_E_BADINDEX || result == TYPE_E_ELEMENTNOTFOUND ||
             (SUCCEEDED(result) && info == nullptr);
  if (FAILED(result) || info == nullptr) return {};
  Bstr name;
  const HRESULT named = info->GetDocumentation(MEMBERID_NIL, name.out(), nullptr, nullptr, nullptr);
  info->Release();
  definite = SUCCEEDED(named);
  return SUCCEEDED(named) ? from_bstr(name.get()) : std::string();
}

// Owned VARIANTs laid out as DISPPARAMS needs them.
class VariantList {
 public:
  explicit VariantList(std::size_t size) : items_(size) {
    for (VARIANT& item : items_) VariantInit(&item);
  }
  ~VariantList() {
    for (VARIANT& item : items_) VariantClear(&item);
  }
  VariantList(const VariantList&) = delete;
  VariantList& operator=(const VariantList&) = delete;

  VARIANT& operator[](std::size_t index) { return items_[index]; }
  VARIANT* data() { return items_.data(); }
  UINT size() const { return static_cast<UINT>(items_.size()); }

 private:
  std::vector<VARIANT> items_;
};

class DispatchObject : public Object {
 public:
  // Takes over one reference to dispatch. The type is asked for when first needed, unless
  // type_known says that it is type.
  DispatchObject(std::shared_ptr<Session> session, IDispatch* dispatch, bool type_known,
                 std::string type, std::string origin)
      : session_(std::move(session)),
        dispatch_(dispatch),
        type_known_(type_known),
        type_(std::move(type)),
        origin_(std::move(origin)) {}
  ~DispatchObject() override { dispatch_->Release(); }
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  Value get(std::string_view name, const Args& args) override {
    return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, nullptr);
  }
  void put(std::string_view name, const Value& value, const Args& args) override {
    invoke(name, DISPATCH_PROPERTYPUT, args, &value);
  }
  Value call(std::string_view name, const Args& args) override {
    return invoke(name, DISPATCH_METHOD, args, nullptr);
  }

  IDispatch* dispatch() const { return dispatch_; }

 private:
  const std::string& type() {
    if (!type_known_) {
      bool definite = false;
      type_ = fetch_type(dispatch_, definite);
      type_known_ = true;
      if (definite && !origin_.empty()) session_->result_types.insert_or_assign(origin_, type_);
    }
    return type_;
  }

  // "Range.Value" where the type is known (Excel's interfaces are "_Workbook" and the like).
  std::string qualified(std::string_view name) {
    std::string_view type_name = type();
    if (type_name.empty()) return std::string(name);
    if (type_name.size() > 1 && type_name.front() == '_') type_name.remove_prefix(1);
    return std::string(type_name) + "." + std::string(name);
  }

  DISPID dispid(std::string_view name) {
    const std::string& type_name = type();
    auto& cache = type_name.empty() ? own_dispids_ : session_->dispids[type_name];
    if (const auto known = cache.find(name); known != cache.end()) return known->second;
    std::wstring wide = to_wide(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    call_waiting(qualified(name), name, [&](EXCEPINFO&) {
      return dispatch_->GetIDsOfNames(IID_NULL, names, 1, invoke_locale, &id);
    });
    cache.emplace(std::string(name), id);
    return id;
  }

  Value invoke(std::string_view name, WORD flags, const Args& args, const Value* put_value) {
    const CallTimer timer;
    const DISPID id = dispid(name);
    const DispatchOf dispatch_of = [](const ObjectRef& object) -> IDispatch* {
      const auto* own = dynamic_cast<const DispatchObject*>(object.get());
      if (own == nullptr)
        throw Error(
            "ein Objekt, das nicht von Excel kommt, kann Excel nicht \u00fcbergeben werden");
      own->dispatch()->AddRef();
      return own->dispatch();
    };
    // DISPPARAMS holds the arguments last first; a put's value comes before them as the named
    // argument DISPID_PROPERTYPUT.
    const std::size_t named = put_value != nullptr ? 1 : 0;
    VariantList slots(args.size() + named);
    if (put_value != nullptr) to_variant(*put_value, slots[0], dispatch_of);
    for (std::size_t index = 0; index < args.size(); ++index)
      to_variant(args[args.size() - 1 - index], slots[named + index], dispatch_of);
    DISPID put_id = DISPID_PROPERTYPUT;
    DISPPARAMS params{slots.data(), put_value != nullptr ? &put_id : nullptr, slots.size(),
                      static_cast<UINT>(named)};

    Variant result;
    call_waiting(qualified(name), name, [&](EXCEPINFO& info) {
      VariantClear(result.get());
      UINT bad_argument = 0;
      return dispatch_->Invoke(id, IID_NULL, invoke_locale, flags, &params,
                               put_value != nullptr ? nullptr : result.get(), &info, &bad_argument);
    });
    const std::string origin = type() + "." + std::string(name);
    return from_variant(*result, [&](IDispatch* dispatch) -> ObjectRef {
      const auto found = session_->result_types.find(origin);
      const bool predicted = found != session_->result_types.end();
      dispatch->AddRef();
      return std::make_shared<DispatchObject>(session_, dispatch, predicted,
                                              predicted ? found->second : std::string(), origin);
    });
  }

  std::shared_ptr<Session> session_;  // first in, last out: COM outlives the reference
  IDispatch* dispatch_;
  bool type_known_;
  std::string type_;    // empty: the object offers no type information
  std::string origin_;  // "Type.Member" that answered this object; empty for a first object
  std::map<std::string, DISPID, std::less<>> own_dispids_;  // for an object without a type
};

}  // namespace

void set_busy_wait(BusyWait wait) { busy_wait() = std::move(wait); }

ObjectRef wrap_dispatch(IDispatch* dispatch) {
  auto session = std::make_shared<Session>();
  if (dispatch == nullptr) return nullptr;
  dispatch->AddRef();
  return std::make_shared<DispatchObject>(std::move(session), dispatch, false, "", "");
}

}  // namespace automation::com

namespace automation {

ObjectRef get_active_object(std::string_view prog_id) {
  using com::describe;
  auto session = std::make_shared<com::Session>();
  const std::wstring wide = com::to_wide(prog_id);
  CLSID clsid;
  HRESULT result = CLSIDFromProgID(wide.c_str(), &clsid);
  if (FAILED(result)) throw Error(describe(prog_id, "", result, nullptr));
  IUnknown* unknown = nullptr;
  result = GetActiveObject(clsid, nullptr, &unknown);
  if (FAILED(result)) throw Error(describe(prog_id, "", result, nullptr));
  IDispatch* dispatch = nullptr;
  result = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  if (FAILED(result) || dispatch == nullptr) throw Error(describe(prog_id, "", result, nullptr));
  return std::make_shared<com::DispatchObject>(std::move(session), dispatch, false, "", "");
}

}  // namespace automation
