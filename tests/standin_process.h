// A stand-in Excel of the test's own. It is stopped (on POSIX killed if it will not stop) when
// the test ends. On POSIX each one has a private runtime folder; on Windows there is one running
// object table and one "Excel.Application" per Wine prefix or session, so tests that use one
// must not run side by side (CTest's RESOURCE_LOCK excel_application).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

#include "run_process.h"
#include "temp_dir.h"

class StandIn {
 public:
#ifdef _WIN32
  // "Excel.Application" leads to the stand-in only while a test has one, so that other tests
  // of this machine's COM see it unregistered.
  StandIn() {
    const auto registered = run({"register"});
    EXPECT_EQ(registered.status, 0) << registered.err;
  }
  ~StandIn() {
    if (started_) run({"stop"});
    run({"unregister"});
  }
#else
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
  std::string folder() const { return (runtime_ / "excel-standin").string(); }
#endif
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
      const auto file = runtime_ / "state.json";
      std::ofstream(file) << state.dump();
      args.push_back(utf8_path(file));
    }
    const auto started = run(args);
    ASSERT_EQ(started.status, 0) << started.err;
    started_ = true;
  }

  nlohmann::json dump() const {
    const auto dumped = run({"dump"});
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    return nlohmann::json::parse(dumped.out, nullptr, false);
  }

  const TempDir& runtime() const { return runtime_; }

 private:
  TempDir runtime_;
  std::optional<std::string> saved_runtime_;
  mutable bool started_ = false;
};
