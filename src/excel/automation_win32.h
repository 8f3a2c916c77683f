// The COM client's pieces that its tests reach without a running Excel. Windows only.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oaidl.h>

#include <chrono>
#include <functional>

#include "excel/automation.h"

namespace automation::com {

// How long one call waits for a busy Excel in all, and how the time passes. Empty functions are
// the steady clock and a wait that keeps handling this thread's window messages.
struct BusyWait {
  std::chrono::milliseconds limit{60'000};
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};
void set_busy_wait(BusyWait wait);

// An object over dispatch, which it references on its own; COM stays ready on this thread for as
// long as the object or anything reached through it lives.
ObjectRef wrap_dispatch(IDispatch* dispatch);

}  // namespace automation::com
