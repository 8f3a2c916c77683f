// Comparing names without regard to the case of ASCII letters, as file extensions are compared.
#pragma once

#include <string_view>

// Whether text ends with suffix, ASCII letters compared without regard to case.
inline bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(suffix[i])) return false;
  }
  return true;
}

// Whether a and b are the same text, ASCII letters compared without regard to case.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ends_with_ignoring_case(a, b);
}
