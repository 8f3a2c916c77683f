// A temporary folder that is removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class TempDir {
 public:
  TempDir() {
    // Random names alone keep parallel test processes apart; retry the rare collision.
    std::random_device random;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("zugferd-test-" + std::to_string(random()) + "-" + std::to_string(random()));
      if (std::filesystem::create_directories(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // Names in text are UTF-8, as everywhere in the program; Windows would read a narrow path in
  // its ANSI code page.
  std::filesystem::path operator/(const std::string& utf8_name) const {
    return path_ / std::u8string(utf8_name.begin(), utf8_name.end());
  }
  std::filesystem::path operator/(const char* utf8_name) const {
    return *this / std::string(utf8_name);
  }

 private:
  std::filesystem::path path_;
};
