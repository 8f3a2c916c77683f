#include "invoice/regular_file.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "invoice/long_path_win32.h"
#include "invoice/utf8_path.h"

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
  throw std::runtime_error(path_to_utf8(path) + ": " + what);
}

}  // namespace

bool is_regular_file_at(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(long_path(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

RegularFile open_regular_file(const std::filesystem::path& path) {
  const auto opened_path = long_path(path);
  // Windows does not open a folder as a file; it would only report that access was denied.
  const DWORD attributes = GetFileAttributesW(opened_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    fail(path, "ist ein Ordner, keine Datei");
  RegularFile opened;
  opened.file.reset(::_wfopen(opened_path.c_str(), L"rb"));
  if (!opened.file) fail(path, std::generic_category().message(errno));
  struct _stat64 status {};
  if (::_fstat64(::_fileno(opened.file.get()), &status) != 0)
    fail(path, std::generic_category().message(errno));
  if ((status.st_mode & _S_IFMT) != _S_IFREG) fail(path, "ist keine gew\u00f6hnliche Datei");
  opened.size = static_cast<std::uint64_t>(status.st_size);
  return opened;
}
