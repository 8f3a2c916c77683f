#include "app/console_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

HANDLE create_file(const std::filesystem::path& path, bool inheritable = false) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, inheritable};
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &security, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path;
  return file;
}

struct RedirectedCase {
  std::vector<std::string> writes;  // each sent with its own <<
  std::string bytes;                // what the file holds after a flush
};

TEST(HandleStreambuf, RedirectedOutputIsUtf8WithOneLineTerminator) {
  const std::vector<RedirectedCase> cases = {
      {{"OK: rechnung-017.pdf\n", "Import fertig\n"}, "OK: rechnung-017.pdf\r\nImport fertig\r\n"},
      {{"Fehler: März – Nr. 1.pdf Währung €\n"},
       "Fehler: M\xC3\xA4rz \xE2\x80\x93 Nr. 1.pdf W\xC3\xA4hrung \xE2\x82\xAC\r\n"},
      {{"a description with its own\r\n", "line break\n"},
       "a description with its own\r\nline break\r\n"},
      {{"split\r", "\n", "\n"}, "split\r\n\r\n"},
      {{"bare \r stays\n"}, "bare \r stays\r\n"},
      {{"Import fertig"}, "Import fertig"},
      {{"\xF0\x9F", "\x98\x80\n"}, "\xF0\x9F\x98\x80\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir / "out.txt";
    HANDLE file = create_file(path);
    {
      HandleStreambuf buffer(file);
      EXPECT_FALSE(buffer.is_console());
      std::ostream out(&buffer);
      for (const auto& text : c.writes) out << text;
      out.flush();
      EXPECT_TRUE(out.good());
    }
    CloseHandle(file);
    EXPECT_EQ(file_bytes(path), c.bytes) << "writes starting " << c.writes.front();
  }
}

TEST(HandleStreambuf, EachLineIsWrittenWhenItEnds) {
  TempDir dir;
  HANDLE file = create_file(dir / "out.txt");
  HandleStreambuf buffer(file);
  std::ostream out(&buffer);
  out << "OK: a.pdf\n"
      << "Keine ZUGF";
  EXPECT_EQ(file_bytes(dir / "out.txt"), "OK: a.pdf\r\n");
  out << "eRD: b.pdf" << '\n';
  EXPECT_EQ(file_bytes(dir / "out.txt"), "OK: a.pdf\r\nKeine ZUGFeRD: b.pdf\r\n");
  CloseHandle(file);
}

TEST(HandleStreambuf, AFailedWriteFailsTheStream) {
  HANDLE read_end;
  HANDLE write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  CloseHandle(read_end);
  HandleStreambuf buffer(write_end);
  std::ostream out(&buffer);
  out << "OK: a.pdf\n";
  EXPECT_TRUE(out.bad());
  out.clear();
  out << "Import fertig" << std::flush;
  EXPECT_TRUE(out.bad()) << "a stream that failed once keeps failing";
  CloseHandle(write_end);
}

TEST(KeyPress, NotAskedOfAProgramStartedHidden) {
  struct Case {
    DWORD flags;
    WORD show;
    bool hidden;
  };
  const Case cases[] = {
      {0, SW_HIDE, false},  // wShowWindow counts only with its flag
      {STARTF_USESHOWWINDOW, SW_HIDE, true},
      {STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES, SW_HIDE, true},
      {STARTF_USESHOWWINDOW, SW_SHOWNORMAL, false},
      {STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE, false},  // minimised: still on the taskbar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.show));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = c.flags;
    startup.wShowWindow = c.show;
    EXPECT_EQ(started_hidden(startup), c.hidden);
  }
}

TEST(Utf8Arguments, WideArgumentsBecomeUtf8) {
  std::wstring program = L"zugferd-import.exe";
  std::wstring folder = L"C:\\Rechnungen M\u00fcller \u20ac \U0001F600";
  std::wstring empty;
  wchar_t* argv[] = {program.data(), folder.data(), empty.data()};
  EXPECT_EQ(
      utf8_arguments(3, argv),
      (std::vector<std::string>{"zugferd-import.exe",
                                "C:\\Rechnungen M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", ""}));
}

// The whole way through a real process: the command line Windows hands over in UTF-16, and the
// lines written to a redirected standard output.
TEST(ConsoleProgram, NonAsciiArgumentsComeOutAsUtf8Lines) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const auto echo = std::filesystem::path(self).parent_path() / "console_echo.exe";
  TempDir dir;
  const auto out_path = dir / "out.txt";
  HANDLE out = create_file(out_path, true);

  std::wstring command_line =
      L"\"" + echo.wstring() + L"\" \"Rechnungen M\u00fcller\" Stra\u00dfe.pdf \u20ac\U0001F600";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(echo.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process))
      << "cannot start " << echo;
  CloseHandle(out);
  WaitForSingleObject(process.hProcess, 30000);
  DWORD status = 99;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  EXPECT_EQ(status, 0u);
  EXPECT_EQ(file_bytes(out_path),
            "Rechnungen M\xC3\xBCller\r\nStra\xC3\x9F"
            "e.pdf\r\n\xE2\x82\xAC\xF0\x9F\x98\x80\r\n");
}

}  // namespace
