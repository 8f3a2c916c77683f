#include "excel/automation_wire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace automation::wire {
namespace {

using nlohmann::json;

json tagged(const char* type) { return json{{"type", type}}; }

json encode_at(const Value& value, const ObjectToId& object_to_id, int depth) {
  if (depth > max_value_depth) throw WireError("a value nests arrays too deeply to send");
  return std::visit(
      [&](const auto& item) -> json {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Empty>) {
          return tagged("empty");
        } else if constexpr (std::is_same_v<T, Missing>) {
          return tagged("missing");
        } else if constexpr (std::is_same_v<T, Null>) {
          return tagged("null");
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                             std::is_same_v<T, std::string>) {
          return json(item);
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no infinity or NaN; a cell cannot hold them either.
          if (!std::isfinite(item)) throw WireError("cannot send a number that is not finite");
          return json(item);
        } else if constexpr (std::is_same_v<T, Date>) {
          if (!std::isfinite(item.days)) throw WireError("cannot send a date that is not finite");
          json result = tagged("date");
          result["days"] = item.days;
          return result;
        } else if constexpr (std::is_same_v<T, ErrorValue>) {
          json result = tagged("error");
          result["code"] = item.code;
          return result;
        } else if constexpr (std::is_same_v<T, Array>) {
          if (item.items.size() != item.rows * item.columns)
            throw WireError("an array's item count does not match its rows and columns");
          json items = json::array();
          for (const Value& element : item.items)
            items.push_back(encode_at(element, object_to_id, depth + 1));
          return json{{"type", "array"},
                      {"rows", item.rows},
                      {"columns", item.columns},
                      {"items", std::move(items)}};
        } else {
          json result = tagged("object");
          result["id"] = item ? json(object_to_id(item)) : json(nullptr);
          return result;
        }
      },
      value.data);
}

std::size_t size_field(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_unsigned() ||
      found->get<std::uint64_t>() > max_message_size)
    throw WireError(std::string("an array's \"") + name + "\" is not a valid size");
  return found->get<std::size_t>();
}

Value decode_at(const json& value, const IdToObject& id_to_object, int depth) {
  if (depth > max_value_depth) throw WireError("a value nests arrays too deeply");
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max())
      throw WireError("an integer does not fit in 32 bits");
    return static_cast<std::int32_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
      throw WireError("an integer does not fit in 32 bits");
    return static_cast<std::int32_t>(number);
  }
  if (!value.is_object()) throw WireError("a value is neither a scalar nor a typed object");
  const auto type = value.find("type");
  if (type == value.end() || !type->is_string()) throw WireError("a value has no \"type\"");
  const auto& name = type->get_ref<const std::string&>();
  if (name == "empty") return Empty{};
  if (name == "missing") return Missing{};
  if (name == "null") return Null{};
  if (name == "date") {
    const auto days = value.find("days");
    if (days == value.end() || !days->is_number()) throw WireError("a date value has no \"days\"");
    return Date{days->get<double>()};
  }
  if (name == "error") {
    const auto code = value.find("code");
    if (code == value.end() || !code->is_number_integer() ||
        code->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        code->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      throw WireError("an error value has no 32-bit \"code\"");
    return ErrorValue{static_cast<std::int32_t>(code->get<std::int64_t>())};
  }
  if (name == "object") {
    const auto id = value.find("id");
    if (id == value.end()) throw WireError("an object value has no \"id\"");
    if (id->is_null()) return ObjectRef{};
    if (!id->is_number_integer()) throw WireError("an object id is not an integer");
    return id_to_object(id->get<std::int64_t>());
  }
  if (name == "array") {
    Array array;
    array.rows = size_field(value, "rows");
    array.columns = size_field(value, "columns");
    const auto items = value.find("items");
    if (items == value.end() || !items->is_array())
      throw WireError("an array value has no \"items\" list");
    if (array.rows * array.columns != items->size())
      throw WireError("an array's item count does not match its rows and columns");
    array.items.reserve(items->size());
    for (const json& item : *items) array.items.push_back(decode_at(item, id_to_object, depth + 1));
    return array;
  }
  throw WireError("a value has the unknown type \"" + name + "\"");
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw WireError(std::string("cannot send to the stand-in connection: ") +
                      std::strerror(errno));
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Reads exactly size bytes; returns how many arrived before the peer closed the connection.
std::size_t read_all(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::recv(fd, data + done, size - done, 0);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        throw WireError("the stand-in connection timed out in the middle of a message");
      throw WireError(std::string("cannot read from the stand-in connection: ") +
                      std::strerror(errno));
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

json encode(const Value& value, const ObjectToId& object_to_id) {
  return encode_at(value, object_to_id, 0);
}

Value decode(const json& json_value, const IdToObject& id_to_object) {
  return decode_at(json_value, id_to_object, 0);
}

void send_message(int fd, const json& message) {
  // Invalid UTF-8 from a caller's string must not abort the whole message.
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  if (body.size() > max_message_size) throw WireError("a message is too large to send");
  const auto size = static_cast<std::uint32_t>(body.size());
  std::string frame = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                       static_cast<char>(size >> 8), static_cast<char>(size)};
  frame += body;
  write_all(fd, frame.data(), frame.size());
}

std::optional<json> receive_message(int fd) {
  unsigned char header[4];
  const std::size_t got = read_all(fd, reinterpret_cast<char*>(header), sizeof header);
  if (got == 0) return std::nullopt;
  if (got < sizeof header) throw WireError("the stand-in connection closed inside a message");
  const std::uint32_t size = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                             (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
  if (size > max_message_size)
    throw WireError("a message of " + std::to_string(size) + " bytes exceeds the limit of " +
                    std::to_string(max_message_size));
  std::string body(size, '\0');
  if (read_all(fd, body.data(), size) < size)
    throw WireError("the stand-in connection closed inside a message");
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) throw BadMessage("a message is not valid JSON");
  return message;
}

std::string runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0')
    return (std::filesystem::path(runtime) / "excel-standin").string();
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / ("excel-standin-" + std::to_string(::geteuid()))).string();
}

bool check_private_folder(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    throw WireError("cannot inspect the stand-in folder " + folder + ": " + std::strerror(errno));
  }
  if (S_ISLNK(info.st_mode))
    throw WireError("the stand-in folder " + folder + " is a symbolic link; refusing to use it");
  if (!S_ISDIR(info.st_mode))
    throw WireError("the stand-in folder " + folder + " is not a directory");
  if (info.st_uid != ::geteuid())
    throw WireError("the stand-in folder " + folder + " belongs to another user");
  if ((info.st_mode & 077) != 0)
    throw WireError("the stand-in folder " + folder +
                    " is accessible to group or others; refusing to use it");
  return true;
}

void ensure_private_folder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw WireError("cannot create the stand-in folder " + folder + ": " + std::strerror(errno));
  if (!check_private_folder(folder))
    throw WireError("the stand-in folder " + folder + " disappeared while being created");
}

std::string socket_path(const std::string& folder) {
  return (std::filesystem::path(folder) / "socket").string();
}

int connect_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    throw WireError("the stand-in socket path is too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw WireError(std::string("cannot create a socket: ") + std::strerror(errno));
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int connect_to_standin() {
  const std::string folder = runtime_folder();
  if (!check_private_folder(folder)) throw NotRunning("the stand-in is not running");
  const int fd = connect_socket(socket_path(folder));
  if (fd >= 0) return fd;
  if (errno == ENOENT || errno == ECONNREFUSED) throw NotRunning("the stand-in is not running");
  throw WireError(std::string("cannot connect to the stand-in: ") + std::strerror(errno));
}

}  // namespace automation::wire
