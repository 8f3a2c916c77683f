#include "registry_win32.h"

#include <objbase.h>
#include <windows.h>

#include <optional>

#include "com_server_win32.h"
#include "excel/text_win32.h"

namespace standin {
namespace {

// Under HKLM: Wine's CLSIDFromProgID does not see a mapping under HKEY_CURRENT_USER.
constexpr wchar_t prog_id_key[] = L"Software\\Classes\\Excel.Application";
constexpr wchar_t clsid_key[] = L"Software\\Classes\\Excel.Application\\CLSID";

std::wstring own_clsid() {
  wchar_t text[64];
  StringFromGUID2(standin_clsid, text, 64);
  return text;
}

[[noreturn]] void refuse(const std::string& what, LSTATUS status) {
  const std::string message = automation::com::system_message(HRESULT_FROM_WIN32(status));
  throw ServerError(what + ": " + (message.empty() ? "error " + std::to_string(status) : message));
}

// The class id that "Excel.Application" is mapped to, or nothing when it is not.
std::optional<std::wstring> mapped_clsid() {
  wchar_t value[128];
  DWORD size = sizeof value;
  const LSTATUS status =
      RegGetValueW(HKEY_LOCAL_MACHINE, clsid_key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) return std::wstring(L"(unreadable)");
  return std::wstring(value);
}

}  // namespace

std::string register_prog_id() {
  const std::wstring own = own_clsid();
  if (const auto mapped = mapped_clsid()) {
    if (_wcsicmp(mapped->c_str(), own.c_str()) == 0)
      return "Excel.Application already leads to the stand-in";
    throw ServerError("Excel.Application belongs to " + automation::com::to_utf8(*mapped) +
                      ", another program (Excel itself?); the stand-in does not take it over");
  }
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, clsid_key, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS)
    refuse("cannot create HKLM\\Software\\Classes\\Excel.Application", status);
  status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(own.c_str()),
                          static_cast<DWORD>((own.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) refuse("cannot map Excel.Application to the stand-in", status);
  return "Excel.Application now leads to the stand-in " + automation::com::to_utf8(own);
}

std::string unregister_prog_id() {
  const std::wstring own = own_clsid();
  const auto mapped = mapped_clsid();
  if (!mapped) return "Excel.Application is not mapped; nothing to remove";
  if (_wcsicmp(mapped->c_str(), own.c_str()) != 0)
    throw ServerError("Excel.Application belongs to " + automation::com::to_utf8(*mapped) +
                      ", not to the stand-in; it is left alone");
  LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, clsid_key);
  if (status != ERROR_SUCCESS) refuse("cannot remove the stand-in's mapping", status);
  // The ProgID's key goes too when nothing else is left in it.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, prog_id_key, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD subkeys = 1;
    DWORD values = 1;
    const LSTATUS read = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr,
                                          nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (read == ERROR_SUCCESS && subkeys == 0 && values == 0)
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, prog_id_key);
  }
  return "Excel.Application no longer leads to the stand-in";
}

}  // namespace standin
