// The stand-in Excel's server: one listening Unix socket in the private rendezvous folder,
// serving the model to any number of connections of the same user, one request at a time.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "excel_model.h"

namespace standin {

class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Listener {
  int lock_fd = -1;    // held while the server lives, so a second one cannot start
  int socket_fd = -1;  // listening
  std::string folder;
  std::string socket_path;
  std::string pid_path;
};

// Takes the folder's lock and listens; fails when a stand-in is already running.
Listener open_listener();
void write_pid_file(const Listener& listener, long pid);
// Serves until a stop request, SIGTERM or SIGINT; then removes the socket and closes all.
void serve(Listener& listener, std::shared_ptr<excel_model::Instance> instance);

}  // namespace standin
