// The formula check for typed input: a small sketch of Excel's grammar, enough to tell a formula
// from a text that only looks like one, not a full parser (see tools/excel-standin/README.md for
// what it leaves out).
#include <vector>

#include "model_state.h"

namespace excel_model {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Digits with an optional fraction and exponent, as in "12", "1.5", ".5" or "2E-3".
std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  if (i == 0 || (i == 1 && text[0] == '.')) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits = j;
    while (j < text.size() && is_digit(text[j])) ++j;
    if (j > digits) i = j;
  }
  return i;
}

// References, names and function names: "A1", "$B$2:C3", "Tabelle1!A1", "SUMME", "Müller".
std::size_t name_length(std::string_view text) {
  if (text.empty() || !(is_letter(text[0]) || text[0] == '_' || text[0] == '\\' || text[0] == '$'))
    return 0;
  std::size_t i = 1;
  while (i < text.size() &&
         (is_letter(text[i]) || is_digit(text[i]) || text[i] == '_' || text[i] == '.' ||
          text[i] == '\\' || text[i] == '$' || text[i] == ':' || text[i] == '!'))
    ++i;
  return i;
}

// A structured reference's brackets, nested ones within: "[@Netto]", "[[#Totals],[Netto]]"; 0
// when they do not close.
std::size_t brackets_length(std::string_view text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return i + 1;
  }
  return 0;
}

// A text constant in double quotes, with "" standing for one quote; 0 when unterminated.
std::size_t string_length(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    if (i + 1 < text.size() && text[i + 1] == '"')
      ++i;
    else
      return i + 1;
  }
  return 0;
}

// An error constant such as #N/A, #DIV/0! or #REF!.
std::size_t error_length(std::string_view text) {
  std::size_t i = 1;
  while (i < text.size() && (is_letter(text[i]) || is_digit(text[i]) || text[i] == '/' ||
                             text[i] == '!' || text[i] == '?'))
    ++i;
  return i > 1 ? i : 0;
}

std::size_t operator_length(std::string_view text) {
  if (text.starts_with("<=") || text.starts_with(">=") || text.starts_with("<>")) return 2;
  return std::string_view("+-*/^&=<>").find(text[0]) != std::string_view::npos ? 1 : 0;
}

}  // namespace

bool is_valid_formula(std::string_view formula) {
  if (!formula.starts_with('=')) return false;
  std::string_view rest = formula.substr(1);
  std::vector<bool> open;  // per open parenthesis: does it hold a function's arguments?
  bool operand_next = true;
  bool argument_start = false;  // right after a function's "(" or a ","
  while (true) {
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return !operand_next && open.empty();
    const char c = rest.front();
    if (operand_next) {
      // An argument may be left out: "NOW()", "IF(A1,,2)".
      if (argument_start && !open.empty() && open.back() && (c == ')' || c == ',')) {
        operand_next = false;
        argument_start = false;
        continue;
      }
      argument_start = false;
      std::size_t length = 0;
      if (c == '+' || c == '-') {
        rest.remove_prefix(1);
        continue;
      }
      if (c == '(') {
        open.push_back(false);
        rest.remove_prefix(1);
        continue;
      }
      if (c == '"') {
        length = string_length(rest);
      } else if (c == '#') {
        length = error_length(rest);
      } else if (is_digit(c) || c == '.') {
        length = number_length(rest);
      } else if (c == '[') {
        length = brackets_length(rest);  // a column of the formula's own table row: "[@Netto]"
      } else if ((length = name_length(rest)) != 0 && length < rest.size() && rest[length] == '(') {
        open.push_back(true);
        rest.remove_prefix(length + 1);
        argument_start = true;
        continue;
      } else if (length != 0 && length < rest.size() && rest[length] == '[') {
        const std::size_t brackets = brackets_length(rest.substr(length));  // "Tabelle1[Netto]"
        length = brackets == 0 ? 0 : length + brackets;
      }
      if (length == 0) return false;
      rest.remove_prefix(length);
      operand_next = false;
      continue;
    }
    if (c == '%') {
      rest.remove_prefix(1);
    } else if (c == ')') {
      if (open.empty()) return false;
      open.pop_back();
      rest.remove_prefix(1);
    } else if (c == ',') {
      if (open.empty()) return false;
      rest.remove_prefix(1);
      operand_next = true;
      argument_start = open.back();
    } else if (const std::size_t length = operator_length(rest); length != 0) {
      rest.remove_prefix(length);
      operand_next = true;
    } else {
      return false;  // two operands in a row, or a character no formula holds here
    }
  }
}

}  // namespace excel_model
