// The entry into a running automation server. On Windows it is real COM; elsewhere it speaks to
// the stand-in Excel (tools/excel-standin).
#pragma once

#include <string_view>

#include "excel/automation.h"

namespace automation {

// The running object registered under prog_id; fails when there is none.
ObjectRef get_active_object(std::string_view prog_id);

}  // namespace automation
