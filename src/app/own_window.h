// What the program does for a user who started it in a console window of its own (a double-click
// in Explorer, a folder dropped onto it): nobody typed a command line there, and the window closes
// with the program.
#pragma once

#include <string>
#include <vector>

#include "app/import_run.h"

// Whether to ask for the folder with a dialog: only in a window of the program's own and without
// a folder argument. From a console a missing argument stays a usage error, as a script expects.
bool asks_for_folder(bool own_window, const std::vector<std::string>& arguments);

// The summary in German shown before the window closes: how many files got which line, or why
// the run stopped. Lines end in "\n".
std::string summary_text(const RunSummary& summary);
