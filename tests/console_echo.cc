// console_echo ARG...: writes each argument on a line of its own to standard output the way
// zugferd-import.exe writes its lines, so a test can see what arrives through a real process.
#include <ostream>

#include "app/console_win32.h"

int wmain(int argc, wchar_t** argv) {
  HandleStreambuf buffer(GetStdHandle(STD_OUTPUT_HANDLE));
  std::ostream out(&buffer);
  const auto arguments = utf8_arguments(argc, argv);
  for (std::size_t i = 1; i < arguments.size(); ++i) out << arguments[i] << '\n';
  out.flush();
  return out ? 0 : 1;
}
