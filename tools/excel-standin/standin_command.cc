#include "standin_command.h"

#include <filesystem>
#include <fstream>

#include "excel_model.h"

namespace standin {

std::string usage(std::string_view own_commands) {
  return "usage: excel-standin start [STATE.json]   start in the background\n"
         "       excel-standin run [STATE.json]     run in the foreground until stopped\n"
         "       excel-standin dump                 print the running stand-in's state as JSON\n"
         "       excel-standin show                 print the active workbook's first sheet\n"
         "       excel-standin stop                 stop it and wait until it is gone\n" +
         std::string(own_commands);
}

nlohmann::json read_state_file(const std::string& path) {
  if (path.empty()) return excel_model::default_state();
  // UTF-8 on every platform: Windows would read a narrow path in its ANSI code page.
  std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())));
  if (!file) throw CommandError("cannot open the state file " + path);
  try {
    return nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception& error) {
    throw CommandError("the state file " + path + " is not valid JSON: " + error.what());
  }
}

}  // namespace standin
