// excel-standin.exe: plays a running Microsoft Excel for the importer under Wine or on a
// Windows machine without Excel, with the same commands as on Linux.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "com_server_win32.h"
#include "excel/text_win32.h"
#include "excel_model.h"
#include "registry_win32.h"
#include "show.h"
#include "standin_command.h"

namespace {

using nlohmann::json;
namespace com = automation::com;

using standin::CommandError;

const std::string usage = standin::usage(
    "       excel-standin register             map Excel.Application to the stand-in\n"
    "       excel-standin unregister           remove that mapping again\n");

// How long `start` waits for the server to appear in the running object table.
constexpr auto start_limit = std::chrono::seconds(30);
constexpr auto stop_limit = std::chrono::seconds(10);

bool running() {
  try {
    standin::ask_running("pid");
    return true;
  } catch (const standin::ServerError&) {
    return false;
  }
}

// Handles that a started process receives: NUL as its standard handles, and nothing else.
class NullStreams {
 public:
  NullStreams() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    null_ = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
    if (null_ == INVALID_HANDLE_VALUE) fail("cannot open NUL");
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes_.resize(size);
    startup_.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    if (!InitializeProcThreadAttributeList(startup_.lpAttributeList, 1, 0, &size))
      fail("cannot prepare the server's handles");
    if (!UpdateProcThreadAttribute(startup_.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   &null_, sizeof null_, nullptr, nullptr)) {
      DeleteProcThreadAttributeList(startup_.lpAttributeList);
      fail("cannot prepare the server's handles");
    }
    startup_.StartupInfo.cb = sizeof startup_;
    startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup_.StartupInfo.hStdInput = null_;
    startup_.StartupInfo.hStdOutput = null_;
    startup_.StartupInfo.hStdError = null_;
  }
  ~NullStreams() {
    DeleteProcThreadAttributeList(startup_.lpAttributeList);
    CloseHandle(null_);
  }
  NullStreams(const NullStreams&) = delete;
  NullStreams& operator=(const NullStreams&) = delete;

  STARTUPINFOW* startup() { return &startup_.StartupInfo; }

 private:
  [[noreturn]] void fail(const std::string& what) {
    const HRESULT code = HRESULT_FROM_WIN32(GetLastError());
    if (null_ != INVALID_HANDLE_VALUE) CloseHandle(null_);
    throw CommandError(what + ": " + com::system_message(code));
  }

  HANDLE null_ = INVALID_HANDLE_VALUE;
  std::vector<char> attributes_;
  STARTUPINFOEXW startup_{};
};

// The server runs as a copy of this program with `run`, detached from this console, with NUL as
// its streams and no other handle of ours: a copy that kept our standard output (Wine hands it
// over even without inheritance) would keep the pipe of whoever reads `start` open.
int start(const std::vector<std::string>& args, const json& state) {
  excel_model::load(state);  // a broken state file fails here, where it can be told
  if (running()) throw CommandError("an Excel stand-in is already running");
  wchar_t self[MAX_PATH];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
    throw CommandError("cannot find this program's own file");
  std::wstring line = com::command_line_argument(self) + L" run";
  if (args.size() > 2)
    line += L" " +
            com::command_line_argument(std::filesystem::absolute(com::to_wide(args[2])).wstring());
  NullStreams streams;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, nullptr, streams.startup(), &process))
    throw CommandError("cannot start the server: " +
                       com::system_message(HRESULT_FROM_WIN32(GetLastError())));
  CloseHandle(process.hThread);
  const auto deadline = std::chrono::steady_clock::now() + start_limit;
  for (;;) {
    if (running()) break;
    DWORD status = 0;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &status);
      CloseHandle(process.hProcess);
      throw CommandError("the server ended before it was ready (status " + std::to_string(status) +
                         ")");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      throw CommandError("the server did not become ready in time");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  CloseHandle(process.hProcess);
  return 0;
}

// A server that does not end in time is ended: left running, it would keep "Excel.Application"
// and whatever its starter's console or pipe was, and a waiting test run would never finish.
int stop() {
  const DWORD pid = static_cast<DWORD>(std::stoul(standin::ask_running("pid")));
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  standin::ask_running("stop");
  if (process != nullptr) {
    const DWORD waited = WaitForSingleObject(
        process, static_cast<DWORD>(std::chrono::milliseconds(stop_limit).count()));
    if (waited != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) throw CommandError("the stand-in did not end in time; ended it");
  }
  return 0;
}

json running_state() {
  try {
    return json::parse(standin::ask_running("dump"));
  } catch (const json::exception& error) {
    throw CommandError(std::string("the Excel stand-in sent no valid state: ") + error.what());
  }
}

int main_utf8(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  try {
    if ((command == "start" || command == "run") && args.size() <= 3) {
      const json state = standin::read_state_file(args.size() > 2 ? args[2] : "");
      if (command == "start") return start(args, state);
      standin::serve_com(excel_model::load(state));
      return 0;
    }
    if (command == "dump" && args.size() == 2) {
      std::cout << running_state().dump(2) << '\n';
      return 0;
    }
    if (command == "show" && args.size() == 2) {
      standin::show(running_state(), std::cout);
      return 0;
    }
    if (command == "save" && args.size() == 3)
      throw CommandError("this build cannot save: it has no .xlsx writer; use dump");
    if (command == "stop" && args.size() == 2) return stop();
    if (command == "register" && args.size() == 2) {
      std::cout << standin::register_prog_id() << '\n';
      return 0;
    }
    if (command == "unregister" && args.size() == 2) {
      std::cout << standin::unregister_prog_id() << '\n';
      return 0;
    }
    if (command == "--help" || command == "-h") {
      std::cout << usage;
      return 0;
    }
    std::cerr << usage;
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "excel-standin " << command << ": " << error.what() << '\n';
    return 1;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // UTF-8 bytes and one line end, "\n", as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  try {
    for (int i = 0; i < argc; ++i) args.push_back(com::to_utf8(argv[i]));
  } catch (const std::exception& error) {
    std::cerr << "excel-standin: " << error.what() << '\n';
    return 2;
  }
  return main_utf8(args);
}
