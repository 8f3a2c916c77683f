// Paths are UTF-8 inside the program, whatever the platform's own encoding is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

inline std::filesystem::path utf8_to_path(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
