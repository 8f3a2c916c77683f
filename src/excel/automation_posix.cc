// Linux automation: objects are proxies for the stand-in Excel's objects, reached over its
// Unix socket. Every get/put/call is one request and one answer.
#include <unistd.h>

#include <vector>

#include "excel/active_object.h"
#include "excel/automation_wire.h"

namespace automation {
namespace {

using nlohmann::json;

constexpr std::string_view excel_prog_id = "Excel.Application";

// One connection, shared by every proxy that came out of one get_active_object call.
struct Connection {
  int fd = -1;
  // Ids whose proxies are gone; they ride along with the next request instead of costing one.
  std::vector<std::int64_t> released;

  ~Connection() { ::close(fd); }
};

class Proxy;

Value round_trip(const std::shared_ptr<Connection>& connection, json request);

class Proxy : public Object {
 public:
  Proxy(std::shared_ptr<Connection> connection, std::int64_t id)
      : connection_(std::move(connection)), id_(id) {}
  ~Proxy() override { connection_->released.push_back(id_); }

  Value get(std::string_view name, const Args& args) override {
    return round_trip(connection_, request("get", name, args));
  }
  void put(std::string_view name, const Value& value, const Args& args) override {
    json message = request("put", name, args);
    message["value"] = encode(value);
    round_trip(connection_, std::move(message));
  }
  Value call(std::string_view name, const Args& args) override {
    return round_trip(connection_, request("call", name, args));
  }

  const Connection* connection() const { return connection_.get(); }
  std::int64_t id() const { return id_; }

 private:
  json encode(const Value& value) const {
    return wire::encode(value, [this](const ObjectRef& object) {
      const auto* proxy = dynamic_cast<const Proxy*>(object.get());
      if (proxy == nullptr || proxy->connection() != connection_.get())
        throw Error(
            "ein Objekt aus einer anderen Verbindung zu Excel kann nicht \u00fcbergeben werden");
      return proxy->id();
    });
  }

  json request(std::string_view op, std::string_view name, const Args& args) const {
    json list = json::array();
    for (const Value& arg : args) list.push_back(encode(arg));
    return json{{"op", op}, {"object", id_}, {"name", name}, {"args", std::move(list)}};
  }

  std::shared_ptr<Connection> connection_;
  std::int64_t id_;
};

Value round_trip(const std::shared_ptr<Connection>& connection, json request) {
  if (!connection->released.empty()) {
    request["release"] = connection->released;
    connection->released.clear();
  }
  std::optional<json> answer;
  try {
    wire::send_message(connection->fd, request);
    answer = wire::receive_message(connection->fd);
  } catch (const wire::WireError& error) {
    throw Error(std::string("die Verbindung zum laufenden Excel ist abgerissen: ") + error.what());
  }
  if (!answer)
    throw Error("die Verbindung zum laufenden Excel ist abgerissen: der Stand-in hat sie beendet");
  if (!answer->is_object()) throw Error("das laufende Excel gab eine unlesbare Antwort");
  // Excel's own description, as it gives it.
  if (const auto error = answer->find("error"); error != answer->end())
    throw Error(error->is_string() ? error->get<std::string>()
                                   : "das laufende Excel meldete einen Fehler ohne Beschreibung");
  const auto result = answer->find("result");
  if (result == answer->end()) throw Error("das laufende Excel gab eine Antwort ohne Ergebnis");
  try {
    return wire::decode(*result, [&connection](std::int64_t id) -> ObjectRef {
      return std::make_shared<Proxy>(connection, id);
    });
  } catch (const wire::WireError& error) {
    throw Error(std::string("das laufende Excel gab eine unlesbare Antwort: ") + error.what());
  }
}

[[noreturn]] void not_running(std::string_view prog_id, std::string_view why) {
  throw Error("kein laufendes Excel gefunden (" + std::string(prog_id) + "): " + std::string(why));
}

}  // namespace

ObjectRef get_active_object(std::string_view prog_id) {
  if (prog_id != excel_prog_id)
    throw Error("kein laufendes Programm f\u00fcr " + std::string(prog_id) +
                ": hier gibt es nur Excel.Application (den Stand-in excel-standin)");
  int fd = -1;
  try {
    fd = wire::connect_to_standin();
  } catch (const wire::NotRunning&) {
    not_running(prog_id, "der Stand-in excel-standin l\u00e4uft nicht");
  } catch (const wire::WireError& error) {
    not_running(prog_id, error.what());  // the stand-in's folder, in the stand-in's words
  }
  auto connection = std::make_shared<Connection>();
  connection->fd = fd;
  const Value application =
      round_trip(connection, json{{"op", "attach"}, {"prog_id", std::string(prog_id)}});
  return as_object(application, "Excel.Application");
}

}  // namespace automation
