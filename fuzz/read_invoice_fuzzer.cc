// libFuzzer target: read_invoice on arbitrary PDF bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "invoice/invoice_reader.h"

namespace {

// The reader takes a path, so each input goes through one file per process, kept in
// memory-backed storage and removed when the fuzzer exits.
struct InputFile {
  std::filesystem::path path;
  InputFile() {
    const std::filesystem::path shm = "/dev/shm";
    const auto folder =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    path = folder / ("zugferd-fuzz-" + std::to_string(getpid()) + ".pdf");
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::filesystem::path& input_path() {
  static const InputFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    (void)read_invoice(input_path());
  } catch (const std::exception&) {
    // A described failure is the reader's answer to a broken file; only crashes, leaks,
    // hangs and sanitizer reports are findings.
  }
  return 0;
}
