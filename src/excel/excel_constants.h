// Excel's enumeration values, as its own macro language names them.
#pragma once

#include <cstdint>

namespace excel {

constexpr std::int32_t xlSrcRange = 1;
constexpr std::int32_t xlGuess = 0;
constexpr std::int32_t xlYes = 1;
constexpr std::int32_t xlNo = 2;
constexpr std::int32_t xlUp = -4162;
constexpr std::int32_t xlDown = -4121;
constexpr std::int32_t xlToLeft = -4159;
constexpr std::int32_t xlToRight = -4161;
constexpr std::int32_t xlShiftUp = -4162;
constexpr std::int32_t xlShiftToLeft = -4159;

}  // namespace excel
