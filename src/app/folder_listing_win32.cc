// The listing through FindFirstFileExW on the folder's extended path, which the C runtime's
// directory functions (held to MAX_PATH) do not take.
#include <windows.h>

#include <memory>
#include <string>

#include "app/folder_listing.h"
#include "invoice/long_path_win32.h"
#include "invoice/utf8_path.h"

namespace fs = std::filesystem;

namespace {

std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "Windows-Fehler " + std::to_string(code);
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> owner(buffer, &LocalFree);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.remove_suffix(1);
  return utf16_to_utf8(text);
}

}  // namespace

std::vector<FolderEntry> list_folder(const fs::path& folder) {
  const fs::path extended = long_path(folder);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((extended / L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The root of an empty drive has not even "." and "..".
    const DWORD attributes = GetFileAttributesW(extended.c_str());
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return {};
    fail_listing(folder, system_text(error));
  }
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({folder / name, utf16_to_utf8(name)});
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) fail_listing(folder, system_text(error));
  return entries;
}
