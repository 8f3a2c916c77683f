// A stand-in Excel of the test's own, in a private runtime folder. It is stopped (killed if it
// will not stop) and the folder removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run_process.h"
#include "temp_dir.h"

class StandIn {
 public:
  StandIn() {
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) saved_runtime_ = previous;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  ~StandIn() {
    long pid = 0;
    if (std::ifstream(folder() + "/pid") >> pid && pid > 0 && run({"stop"}).status != 0)
      ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (saved_runtime_)
      ::setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // excel-standin with these arguments, in this runtime folder.
  Outcome run(const std::vector<std::string>& args) const {
    std::vector<std::string> command{EXCEL_STANDIN_BIN};
    command.insert(command.end(), args.begin(), args.end());
    return run_process(command);
  }

  // Starts in the background with this state, or the default one when state is null.
  void start(const nlohmann::json& state = nullptr) const {
    std::vector<std::string> args{"start"};
    if (!state.is_null()) {
      const auto file = (runtime_ / "state.json").string();
      std::ofstream(file) << state.dump();
      args.push_back(file);
    }
    const auto started = run(args);
    ASSERT_EQ(started.status, 0) << started.err;
  }

  nlohmann::json dump() const {
    const auto dumped = run({"dump"});
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    return nlohmann::json::parse(dumped.out, nullptr, false);
  }

  const TempDir& runtime() const { return runtime_; }
  std::string folder() const { return (runtime_ / "excel-standin").string(); }

 private:
  TempDir runtime_;
  std::optional<std::string> saved_runtime_;
};
