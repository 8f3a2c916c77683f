// Windows' own folder picker, for a user who started the program without a folder.
#pragma once

#include <optional>
#include <string>

// Shows the picker over the console window and gives the chosen folder in UTF-8, or none when the
// user cancelled. Fails with a description when the picker cannot be shown. COM is initialised
// for the dialog alone and released before this returns, so the run joins it afresh.
std::optional<std::string> pick_folder();
