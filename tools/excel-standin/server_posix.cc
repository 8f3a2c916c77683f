#include "server_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>

#include "excel/automation_wire.h"

namespace standin {
namespace {

using automation::ObjectRef;
using automation::Value;
using nlohmann::json;
namespace wire = automation::wire;

// Bounds on what one peer can make the server hold or wait for.
constexpr std::size_t max_connections = 64;
constexpr std::size_t max_objects_per_connection = 1000000;
constexpr int io_timeout_seconds = 2;

volatile sig_atomic_t stop_signal = 0;

void on_stop_signal(int) { stop_signal = 1; }

std::string errno_text() { return std::strerror(errno); }

struct Client {
  int fd = -1;
  std::map<std::int64_t, ObjectRef> objects;
  std::int64_t next_id = 1;
};

json error_answer(const std::string& description) { return json{{"error", description}}; }

std::string text_of(const json& request, const char* name) {
  const auto found = request.find(name);
  if (found == request.end() || !found->is_string())
    throw wire::WireError(std::string("the request has no text \"") + name + "\"");
  return found->get<std::string>();
}

json encode_result(Client& client, const Value& value) {
  return wire::encode(value, [&client](const ObjectRef& object) {
    if (client.objects.size() >= max_objects_per_connection)
      throw wire::WireError("the connection holds too many objects; release some");
    const std::int64_t id = client.next_id++;
    client.objects.emplace(id, object);
    return id;
  });
}

Value decode_value(Client& client, const json& value) {
  return wire::decode(value, [&client](std::int64_t id) {
    const auto found = client.objects.find(id);
    if (found == client.objects.end())
      throw wire::WireError("unknown object id " + std::to_string(id));
    return found->second;
  });
}

// One request to one answer. stop is set when the request asks the server to end.
json handle(Client& client, const std::list<Client>& clients,
            const std::shared_ptr<excel_model::Instance>& instance, const json& request,
            bool& stop) {
  if (!request.is_object()) return error_answer("a request must be a JSON object");
  try {
    if (const auto release = request.find("release"); release != request.end()) {
      if (!release->is_array()) throw wire::WireError("\"release\" must be a list of ids");
      for (const json& id : *release)
        if (id.is_number_integer()) client.objects.erase(id.get<std::int64_t>());
    }
    const std::string op = text_of(request, "op");
    if (op == "attach") {
      const std::string prog_id = text_of(request, "prog_id");
      if (prog_id != "Excel.Application")
        return error_answer("Operation unavailable: no running object for " + prog_id);
      return json{{"result", encode_result(client, excel_model::application(instance))}};
    }
    if (op == "dump") {
      json state = excel_model::dump(*instance);
      state["calls"] = excel_model::calls(*instance);
      return json{{"state", std::move(state)}};
    }
    if (op == "status") {
      // How many connections and object references are held, to spot clients that leak.
      std::size_t objects = 0;
      for (const Client& each : clients) objects += each.objects.size();
      return json{{"status", {{"connections", clients.size()}, {"objects", objects}}}};
    }
    if (op == "stop") {
      stop = true;
      return json{{"result", true}};
    }
    if (op != "get" && op != "put" && op != "call")
      return error_answer("unknown request \"" + op + "\"");
    const auto id = request.find("object");
    if (id == request.end() || !id->is_number_integer())
      throw wire::WireError("the request has no object id");
    const auto object = client.objects.find(id->get<std::int64_t>());
    if (object == client.objects.end()) throw wire::WireError("unknown object id " + id->dump());
    const std::string name = text_of(request, "name");
    automation::Args args;
    if (const auto list = request.find("args"); list != request.end()) {
      if (!list->is_array()) throw wire::WireError("\"args\" must be a list");
      for (const json& arg : *list) args.push_back(decode_value(client, arg));
    }
    // Answers add to the id map, so the target is held apart from it.
    const ObjectRef target = object->second;
    Value result;
    if (op == "get") {
      result = target->get(name, args);
    } else if (op == "call") {
      result = target->call(name, args);
    } else {
      const auto value = request.find("value");
      if (value == request.end()) throw wire::WireError("a put request needs a \"value\"");
      target->put(name, decode_value(client, *value), args);
    }
    return json{{"result", encode_result(client, result)}};
  } catch (const std::exception& error) {
    return error_answer(error.what());
  }
}

void configure_client(int fd) {
  const timeval timeout{io_timeout_seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::geteuid();
}

void close_listener(Listener& listener) {
  ::unlink(listener.socket_path.c_str());
  ::unlink(listener.pid_path.c_str());
  if (listener.socket_fd >= 0) ::close(listener.socket_fd);
  if (listener.lock_fd >= 0) ::close(listener.lock_fd);
  listener.socket_fd = -1;
  listener.lock_fd = -1;
}

}  // namespace

Listener open_listener() {
  Listener listener;
  listener.folder = wire::runtime_folder();
  try {
    wire::ensure_private_folder(listener.folder);
  } catch (const wire::WireError& error) {
    throw ServerError(error.what());
  }
  const std::filesystem::path folder(listener.folder);
  listener.socket_path = wire::socket_path(listener.folder);
  listener.pid_path = (folder / "pid").string();
  const std::string lock_path = (folder / "lock").string();

  listener.lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (listener.lock_fd < 0)
    throw ServerError("cannot open the lock file " + lock_path + ": " + errno_text());
  if (::flock(listener.lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(listener.lock_fd);
    throw ServerError("an Excel stand-in is already running (" + listener.folder + ")");
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (listener.socket_path.size() >= sizeof address.sun_path) {
    ::close(listener.lock_fd);
    throw ServerError("the socket path is too long: " + listener.socket_path);
  }
  std::memcpy(address.sun_path, listener.socket_path.c_str(), listener.socket_path.size() + 1);
  ::unlink(listener.socket_path.c_str());  // left behind by a stand-in that was killed
  listener.socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener.socket_fd < 0 ||
      ::bind(listener.socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
          0 ||
      ::listen(listener.socket_fd, 16) != 0) {
    const std::string reason = errno_text();
    close_listener(listener);
    throw ServerError("cannot listen on " + listener.socket_path + ": " + reason);
  }
  return listener;
}

void write_pid_file(const Listener& listener, long pid) {
  std::ofstream(listener.pid_path) << pid << '\n';
}

void serve(Listener& listener, std::shared_ptr<excel_model::Instance> instance) {
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  // The stop signals are only let through while waiting in ppoll, so none is missed.
  sigset_t blocked;
  sigset_t original;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGTERM);
  ::sigaddset(&blocked, SIGINT);
  ::sigprocmask(SIG_BLOCK, &blocked, &original);
  sigset_t waiting = original;
  ::sigdelset(&waiting, SIGTERM);
  ::sigdelset(&waiting, SIGINT);

  std::list<Client> clients;
  bool stop = false;
  while (!stop && stop_signal == 0) {
    std::vector<pollfd> fds{{listener.socket_fd, POLLIN, 0}};
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    if (::ppoll(fds.data(), fds.size(), nullptr, &waiting) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(listener.socket_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (!same_user(fd) || clients.size() >= max_connections) {
          ::close(fd);
        } else {
          configure_client(fd);
          clients.push_back(Client{fd, {}, 1});
        }
      }
    }
    std::size_t index = 1;
    for (auto it = clients.begin(); it != clients.end() && index < fds.size(); ++index) {
      if (fds[index].revents == 0) {
        ++it;
        continue;
      }
      bool keep = true;
      try {
        std::optional<json> request;
        json answer;
        try {
          request = wire::receive_message(it->fd);
          if (request) answer = handle(*it, clients, instance, *request, stop);
        } catch (const wire::BadMessage& error) {
          request = json();
          answer = error_answer(error.what());
        }
        if (request)
          wire::send_message(it->fd, answer);
        else
          keep = false;
      } catch (const std::exception&) {
        keep = false;  // a peer that broke the protocol or vanished; the others go on
      }
      // The client that asked to stop is closed last, once the socket and lock are gone, so
      // that a new stand-in can start as soon as it sees its connection end.
      if (stop) break;
      if (keep) {
        ++it;
      } else {
        ::close(it->fd);
        it = clients.erase(it);
      }
    }
  }
  close_listener(listener);
  for (const Client& client : clients) ::close(client.fd);
  ::sigprocmask(SIG_SETMASK, &original, nullptr);
}

}  // namespace standin
