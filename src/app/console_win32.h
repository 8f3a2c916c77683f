// The Windows program's side of the command line: arguments in UTF-8, standard output and error
// as UTF-16 on a console and as UTF-8 bytes elsewhere, and the key press that keeps a console of
// the program's own open.
#pragma once

#include <windows.h>

#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// The arguments of wmain in UTF-8, the encoding of every path and text inside the program.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);

// Takes UTF-8 text and writes it to a Windows handle line by line: through WriteConsoleW when
// the handle is a console, so every character shows as it is, else as UTF-8 bytes. Every line
// ends in "\r\n", whether the program wrote "\n" or "\r\n". A failed write fails the stream.
class HandleStreambuf : public std::streambuf {
 public:
  explicit HandleStreambuf(HANDLE handle);
  ~HandleStreambuf() override;
  HandleStreambuf(const HandleStreambuf&) = delete;
  HandleStreambuf& operator=(const HandleStreambuf&) = delete;

  bool is_console() const { return console_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void put(char c);
  bool write_pending();

  HANDLE handle_;
  bool console_;
  bool after_cr_ = false;
  bool failed_ = false;
  std::string pending_;
};

// Whether the program was started with its window hidden (STARTF_USESHOWWINDOW with SW_HIDE: a
// scheduled task, a macro's hidden shell), so that nobody sees its console.
bool started_hidden(const STARTUPINFOW& startup);

// Whether the program should wait for a key press before it ends: only when it has a console
// window of its own (started from Explorer, a folder dropped onto it) that a person can see, and
// writes to it; never when a shell started it, its output is redirected or it was started hidden.
bool owns_console_window(const HandleStreambuf& out);

// Shows prompt on the console and waits until a key is pressed.
void wait_for_key(std::wstring_view prompt);
