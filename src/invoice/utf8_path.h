// Paths are UTF-8 inside the program, whatever the platform's own encoding is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// UTF-16 as UTF-8, with U+FFFD for each surrogate that has no partner: Windows names may hold
// such, and a name is shown whatever it holds.
template <class Char>
std::string utf16_to_utf8(std::basic_string_view<Char> text) {
  static_assert(sizeof(Char) == 2, "UTF-16 code units");
  std::string utf8;
  utf8.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDFFF) {
      const char32_t next = i + 1 < text.size() ? static_cast<char16_t>(text[i + 1]) : 0;
      if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// The path for display and for the table. Never fails: on POSIX the bytes are taken as they
// are, on Windows a name that is not valid UTF-16 shows U+FFFD where it breaks the rules.
inline std::string path_to_utf8(const std::filesystem::path& path) {
#ifdef _WIN32
  return utf16_to_utf8(std::wstring_view(path.native()));
#else
  return path.native();
#endif
}

inline std::filesystem::path utf8_to_path(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}
