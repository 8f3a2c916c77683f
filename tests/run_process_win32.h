// run_process on Windows: CreateProcessW with a command line quoted as the C runtime reads it,
// the output captured in files.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "excel/text_win32.h"
#include "run_process.h"
#include "temp_dir.h"

// A path as UTF-8, whatever the code page; host paths such as /work/x become Z:\work\x.
inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = std::filesystem::absolute(path).u8string();
  return std::string(text.begin(), text.end());
}

inline Outcome run_process(const std::vector<std::string>& argv) {
  namespace com = automation::com;
  Outcome outcome;
  TempDir capture;
  const auto out_path = capture / "out";
  const auto err_path = capture / "err";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&inherit](const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE out = open(out_path);
  const HANDLE err = open(err_path);
  const HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  // The program itself may be a host path; the arguments are passed as they are.
  const std::wstring program = std::filesystem::absolute(com::to_wide(argv.at(0))).wstring();
  std::wstring line = com::command_line_argument(program);
  for (std::size_t i = 1; i < argv.size(); ++i)
    line += L" " + com::command_line_argument(com::to_wide(argv[i]));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) return outcome;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  outcome.status = static_cast<int>(status);
  const auto slurp = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  outcome.out = slurp(out_path);
  outcome.err = slurp(err_path);
  return outcome;
}
