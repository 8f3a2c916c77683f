// The stand-in Excel's Windows face: the workbook model served as IDispatch objects, the
// application object registered in the running object table under the stand-in's own class id.
#pragma once

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "excel_model.h"

namespace standin {

class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stand-in's class id: what `register` maps "Excel.Application" to, and what its own
// commands look up in the running object table.
extern const CLSID standin_clsid;

// A member of the application object that the model does not have, reserved for the
// stand-in's own commands ("dump", "pid", "stop"); it is not counted as a call.
constexpr wchar_t command_member[] = L"ExcelStandinCommand";

// Registers the application object and serves every client from this thread (a
// single-threaded apartment, so it pumps messages) until a "stop" command; then revokes it.
// Fails when a stand-in is already registered.
void serve_com(std::shared_ptr<excel_model::Instance> instance);

// The running stand-in's answer to one command; fails with ServerError when none runs.
std::string ask_running(const std::string& command);

}  // namespace standin
