// Runs a program to completion and captures what it wrote, for end-to-end tests. (Not named
// process.h: MinGW's pthread.h includes the C runtime's <process.h>.) Arguments and
// output are UTF-8 on every platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Outcome {
  int status = -1;  // the exit status, or 128 + signal
  std::string out;
  std::string err;
};

#ifdef _WIN32
#include "run_process_win32.h"
// What a Windows program ends its lines with.
inline constexpr std::string_view line_end = "\r\n";
#else
#include "run_process_posix.h"
inline constexpr std::string_view line_end = "\n";
#endif
