// The ProgID "Excel.Application" mapped to the stand-in, so that the importer finds it as it
// would find Excel. Only a mapping of the stand-in's own is ever changed.
#pragma once

#include <string>

namespace standin {

// Each returns what it did, for the user; fails with ServerError when the ProgID belongs to
// another server (on a machine with Excel that is Excel itself) or the registry refuses.
std::string register_prog_id();
std::string unregister_prog_id();

}  // namespace standin
