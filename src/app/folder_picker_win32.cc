#include "app/folder_picker_win32.h"

#include <shobjidl.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "invoice/utf8_path.h"

namespace {

[[noreturn]] void fail(const char* step, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  throw std::runtime_error(std::string("Die Ordnerauswahl lässt sich nicht öffnen (") + step +
                           ": " + code + ")");
}

void check(const char* step, HRESULT result) {
  if (FAILED(result)) fail(step, result);
}

// Releases a COM interface when the picker returns or fails.
template <class Interface>
struct Released {
  Interface* pointer = nullptr;
  ~Released() {
    if (pointer != nullptr) pointer->Release();
  }
};

// A single-threaded apartment, as the shell's dialogs need, for as long as the picker is shown.
struct Apartment {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~Apartment() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
};

std::optional<std::string> show_picker() {
  Released<IFileOpenDialog> dialog;
  check("FileOpenDialog", CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(&dialog.pointer)));
  FILEOPENDIALOGOPTIONS options = 0;
  check("GetOptions", dialog.pointer->GetOptions(&options));
  check("SetOptions", dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                                 FOS_PATHMUSTEXIST));
  check("SetTitle", dialog.pointer->SetTitle(L"Ordner mit den Rechnungen wählen"));
  // Owned by the console window, the picker opens in front of it.
  const HRESULT shown = dialog.pointer->Show(GetConsoleWindow());
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  check("Show", shown);
  Released<IShellItem> item;
  check("GetResult", dialog.pointer->GetResult(&item.pointer));
  wchar_t* path = nullptr;
  check("GetDisplayName", item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path));
  std::string folder = utf16_to_utf8(std::wstring_view(path));
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::string> pick_folder() {
  const Apartment apartment;
  // A thread already in the multithreaded apartment keeps it; the shell's dialog does not run
  // there reliably, so that is a failure rather than a gamble.
  check("CoInitializeEx", apartment.result);
  return show_picker();
}
