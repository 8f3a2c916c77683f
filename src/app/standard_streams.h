// Makes the standard streams safe for the run before anything else is opened.
#pragma once

// A line that cannot be written (standard output closed, or a reader that went away) then makes
// the write fail, and the run stops with its description, instead of the process dying of
// SIGPIPE or writing its lines into a descriptor that something else has taken over: descriptors
// 0, 1 and 2 are taken by placeholders where they are closed, so nothing the program opens
// itself, such as the connection to Excel, can take their place.
void guard_standard_streams();
