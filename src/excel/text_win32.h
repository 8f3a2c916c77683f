// Text at the Windows boundary: UTF-8 inside the program, UTF-16 in every Windows call, and the
// system's own description of an error code.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace automation::com {

// Fails with automation::Error when utf8 is not valid UTF-8.
std::wstring to_wide(std::string_view utf8);
// A lone surrogate becomes U+FFFD rather than failing: a cell's text is taken as it is.
std::string to_utf8(std::wstring_view wide);

// The system's text for code in UTF-8, without trailing blanks, line breaks and full stop; empty
// when the system has none.
std::string system_message(HRESULT code);

// arg quoted for a CreateProcessW command line, so that the C runtime of the started program
// reads it back unchanged.
std::wstring command_line_argument(std::wstring_view arg);

}  // namespace automation::com
