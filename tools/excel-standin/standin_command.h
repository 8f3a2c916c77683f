// What the stand-in's two faces, POSIX and Windows, share on their command line: the usage text
// and the state file that `start` and `run` take.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace standin {

// A command that cannot be carried out; main prints it after "excel-standin COMMAND: ".
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The usage text: the commands of both faces, then the face's own, given in lines of the same
// form ("       excel-standin save FILE.xlsx       ...\n").
std::string usage(std::string_view own_commands);

// The state in the file at path (UTF-8), or the default state when path is empty. Fails with
// CommandError when the file cannot be read or is not JSON; the model checks the rest.
nlohmann::json read_state_file(const std::string& path);

}  // namespace standin
