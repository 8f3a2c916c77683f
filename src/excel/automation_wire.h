// The wire between the automation client and the stand-in Excel: values as JSON, messages
// framed on a Unix stream socket, and the private folder where the socket lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "excel/automation.h"

namespace automation::wire {

// A broken connection, a malformed message or an unsafe rendezvous folder.
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A message whose frame arrived whole but whose body is not JSON; the connection can go on.
class BadMessage : public WireError {
 public:
  using WireError::WireError;
};

// No stand-in is listening for this user.
class NotRunning : public WireError {
 public:
  using WireError::WireError;
};

// Larger messages are refused before anything is allocated for them.
constexpr std::size_t max_message_size = 16 * 1024 * 1024;

// Arrays nest at most this deep; deeper values are refused rather than recursed into.
constexpr int max_value_depth = 8;

// Objects travel as integer ids that only mean something on one connection; an id of null is
// Nothing. The encoder asks for an id, the decoder for the object behind one.
using ObjectToId = std::function<std::int64_t(const ObjectRef&)>;
using IdToObject = std::function<ObjectRef(std::int64_t)>;

// Value <-> JSON. Strings, bools, int32 and doubles are plain JSON (a double always carries a
// fraction or exponent, an int32 never does); the rest are {"type": ...} objects: a date is
// {"type": "date", "days": d} (VT_DATE's day number), a cell error {"type": "error", "code": 2042}.
nlohmann::json encode(const Value& value, const ObjectToId& object_to_id);
Value decode(const nlohmann::json& json, const IdToObject& id_to_object);

// One message: a 4-byte big-endian length, then that many bytes of UTF-8 JSON.
void send_message(int fd, const nlohmann::json& message);
// std::nullopt when the peer closed the connection cleanly between two messages. Throws
// BadMessage for a body that is not JSON, WireError when the connection cannot go on.
std::optional<nlohmann::json> receive_message(int fd);

// The folder holding the socket: $XDG_RUNTIME_DIR/excel-standin, else excel-standin-<uid> in
// the system temp folder. Only computes the path.
std::string runtime_folder();
// Creates the folder (mode 0700) when missing; fails unless it is a real directory owned by
// us that group and others cannot access.
void ensure_private_folder(const std::string& folder);
// Fails like ensure_private_folder for an unsafe folder; false when it does not exist.
bool check_private_folder(const std::string& folder);
std::string socket_path(const std::string& folder);

// A connected stream socket; -1 with errno set when connect() failed.
int connect_socket(const std::string& path);
// A connection to this user's running stand-in. Throws NotRunning when none runs, WireError for
// an unsafe folder or any other failure to connect.
int connect_to_standin();

}  // namespace automation::wire
