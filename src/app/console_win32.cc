#include "app/console_win32.h"

#include <algorithm>

namespace {

// Unlike the automation layer's conversions these never fail: a line is printed whatever bytes it
// holds, an invalid sequence as the replacement character.
std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), chars);
  return wide;
}

bool is_console_handle(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The length of the longest prefix of text that ends on a whole UTF-8 sequence, so a character
// split between two writes reaches the console in one piece.
std::size_t whole_sequences(std::string_view text) {
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) end = text.size() - back;
    break;
  }
  return end;
}

bool write_console(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    // Older consoles take at most about 64 KB per call.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

bool write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(to_utf8(argv[i]));
  return arguments;
}

HandleStreambuf::HandleStreambuf(HANDLE handle)
    : handle_(handle), console_(is_console_handle(handle)) {}

HandleStreambuf::~HandleStreambuf() { write_pending(); }

void HandleStreambuf::put(char c) {
  if (c == '\n' && !after_cr_) pending_ += '\r';
  pending_ += c;
  after_cr_ = c == '\r';
}

HandleStreambuf::int_type HandleStreambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
  if (failed_) return traits_type::eof();
  put(traits_type::to_char_type(c));
  if (c == '\n' && !write_pending()) return traits_type::eof();
  return c;
}

std::streamsize HandleStreambuf::xsputn(const char* text, std::streamsize count) {
  if (failed_) return 0;
  bool line_end = false;
  for (std::streamsize i = 0; i < count; ++i) {
    put(text[i]);
    line_end = line_end || text[i] == '\n';
  }
  if (line_end && !write_pending()) return 0;
  return count;
}

int HandleStreambuf::sync() { return write_pending() ? 0 : -1; }

bool HandleStreambuf::write_pending() {
  if (failed_) return false;
  if (pending_.empty()) return true;
  bool written;
  if (console_) {
    const auto end = whole_sequences(pending_);
    written = write_console(handle_, to_wide(std::string_view(pending_).substr(0, end)));
    pending_.erase(0, end);
  } else {
    written = write_bytes(handle_, pending_);
    pending_.clear();
  }
  failed_ = !written;
  return written;
}

bool started_hidden(const STARTUPINFOW& startup) {
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
}

bool owns_console_window(const HandleStreambuf& out) {
  if (!out.is_console()) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (started_hidden(startup)) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void wait_for_key(std::wstring_view prompt) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!is_console_handle(input)) return;
  write_console(GetStdHandle(STD_OUTPUT_HANDLE), prompt);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}
