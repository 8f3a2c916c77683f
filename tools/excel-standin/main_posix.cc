// excel-standin: plays a running Microsoft Excel for the importer on machines without one.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "excel/automation_wire.h"
#include "excel_model.h"
#include "model_state.h"
#include "model_xlsx.h"
#include "server_posix.h"
#include "show.h"
#include "standin_command.h"

namespace {

using nlohmann::json;
namespace wire = automation::wire;

using standin::CommandError;

const std::string usage = standin::usage(
    "       excel-standin save FILE.xlsx       write its active workbook as an .xlsx file\n");

// One request to the running stand-in over a fresh connection.
struct Session {
  int fd = -1;
  Session() {
    try {
      fd = wire::connect_to_standin();
    } catch (const wire::NotRunning&) {
      throw CommandError("no Excel stand-in is running");
    }
  }
  ~Session() { ::close(fd); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  json ask(const json& request) {
    wire::send_message(fd, request);
    const std::optional<json> answer = wire::receive_message(fd);
    if (!answer || !answer->is_object())
      throw CommandError("the Excel stand-in closed the connection without an answer");
    if (const auto error = answer->find("error"); error != answer->end())
      throw CommandError("the Excel stand-in refused: " +
                         (error->is_string() ? error->get<std::string>() : error->dump()));
    return *answer;
  }
};

json running_state() {
  Session session;
  const json answer = session.ask({{"op", "dump"}});
  const auto state = answer.find("state");
  if (state == answer.end()) throw CommandError("the Excel stand-in sent no state");
  return *state;
}

// The background server must not keep its caller's pipes open: whoever reads them (a shell's
// command substitution, a test runner) would wait for it to end.
void detach_stdio(const standin::Listener& listener) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
  for (int fd = STDERR_FILENO + 1; fd < limit; ++fd)
    if (fd != listener.socket_fd && fd != listener.lock_fd) ::close(fd);
}

int start(const json& state) {
  auto instance = excel_model::load(state);
  standin::Listener listener = standin::open_listener();
  // Already listening: once this returns, connections are queued for the child.
  std::cout.flush();
  const pid_t pid = ::fork();
  if (pid < 0) throw CommandError(std::string("cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
    ::setsid();
    detach_stdio(listener);
    if (::chdir("/") != 0) _exit(1);
    try {
      standin::serve(listener, instance);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  standin::write_pid_file(listener, pid);
  ::close(listener.socket_fd);
  ::close(listener.lock_fd);
  return 0;
}

int run(const json& state) {
  auto instance = excel_model::load(state);
  standin::Listener listener = standin::open_listener();
  standin::write_pid_file(listener, ::getpid());
  standin::serve(listener, instance);
  return 0;
}

int stop() {
  Session session;
  session.ask({{"op", "stop"}});
  // The server closes this connection last, after its socket and lock are gone.
  try {
    while (wire::receive_message(session.fd)) {
    }
  } catch (const wire::WireError&) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if ((command == "start" || command == "run") && argc <= 3) {
      const json state = standin::read_state_file(argc > 2 ? argv[2] : "");
      return command == "start" ? start(state) : run(state);
    }
    if (command == "dump" && argc == 2) {
      std::cout << running_state().dump(2) << '\n';
      return 0;
    }
    if (command == "show" && argc == 2) {
      standin::show(running_state(), std::cout);
      return 0;
    }
    if (command == "save" && argc == 3) {
      excel_model::save_xlsx(running_state(), argv[2]);
      return 0;
    }
    if (command == "stop" && argc == 2) return stop();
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
