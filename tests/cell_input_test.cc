#include "excel/cell_input.h"

#include <gtest/gtest.h>

namespace {

constexpr bool pre = true;   // goes in with the text prefix
constexpr bool raw = false;  // goes in as it is

// Each value as a text, an amount and a date column get it. Excel's readings under US rules
// (locale 1033) noted where they decide.
TEST(CellInput, PrefixesWhatExcelWouldNotKeepAsTheSameValue) {
  const struct {
    const char* value;
    bool text;
    bool amount;
    bool date;
  } cases[] = {
      {"", raw, raw, raw},
      // Each kind's own plain form, and the edges of it.
      {"12", raw, raw, pre},
      {"0", raw, raw, pre},
      {"12345678901", raw, raw, pre},
      {"123456789012", pre, raw, pre},  // General format would show 1.23457E+11
      {"123456789012345", pre, raw, pre},
      {"1234567890123456", pre, pre, pre},  // Excel keeps 15 digits, the rest become zeros
      {"12345678901234567890", pre, pre, pre},
      {"0815", pre, raw, pre},  // the number 815: the same amount, not the same invoice number
      {"100.00", pre, raw, pre},
      {"-119.00", pre, raw, pre},
      {"+5", pre, raw, pre},
      {"-0.5", pre, raw, pre},
      {"1234567890123.45", pre, raw, pre},
      {"12345678901234.56", pre, pre, pre},
      {"100.10000000000000000", pre, raw, pre},  // trailing zeros change nothing
      {"2024-03-15", pre, pre, raw},
      {"2024-02-29", pre, pre, raw},
      {"2023-02-29", pre, pre, pre},
      {"2024-13-01", pre, pre, pre},
      {"1899-12-31", pre, pre, pre},  // before Excel's first date
      {"2024-3-15", pre, pre, pre},
      // Numbers in Excel's other forms.
      {"1 1/2", pre, pre, pre},
      {"(42)", pre, pre, pre},
      {"$5", pre, pre, pre},
      {"5%", pre, pre, pre},
      {"1E5", pre, pre, pre},
      {"1e-3", pre, pre, pre},
      {"1.5E+3", pre, pre, pre},
      {" 12 ", pre, pre, pre},  // Excel trims the blanks around a number
      {"12\t", pre, pre, pre},
      {"1,234", pre, pre, pre},
      {"1.234,56", pre, pre, pre},
      {"1 000", pre, pre, pre},
      {"20240315", raw, raw, pre},  // a date only to the eye: Excel keeps that number
      // Dates and times.
      {"12/2024", pre, pre, pre},
      {"2024-03", pre, pre, pre},
      {"3-4", pre, pre, pre},
      {"3/4", pre, pre, pre},
      {"03/04/2024", pre, pre, pre},
      {"15.03.2024", pre, pre, pre},
      {"Jan 2024", pre, pre, pre},
      {"15-Mar-2024", pre, pre, pre},
      {"march 15, 2024", pre, pre, pre},
      {"Fri, Mar 15, 2024", pre, pre, pre},
      {"SEPT 3", pre, pre, pre},
      {"SEPT2", pre, pre, pre},  // a gene symbol: Excel makes 2 September of it
      {"MARC1", pre, pre, pre},  // a month's name cut to four letters: 1 March
      {"Marc 15", pre, pre, pre},
      {"Octob 1, 2024", pre, pre, pre},
      {"3:00 PM", pre, pre, pre},
      {"10:30:15", pre, pre, pre},
      {"10 a", pre, pre, pre},
      {"10:30 p", pre, pre, pre},
      {"10:30:15.5", pre, pre, pre},
      {"1:23.30", pre, pre, pre},
      {"2024-03-15 10:30", pre, pre, pre},
      // Booleans and error values.
      {"TRUE", pre, pre, pre},
      {"false", pre, pre, pre},
      {" True ", pre, pre, pre},
      {"#N/A", pre, pre, pre},
      {"#DIV/0!", pre, pre, pre},
      {"#42", pre, pre, pre},  // any "#" first: needless at worst
      // Beginnings that Excel takes for a formula, or whose first character it would swallow.
      {"=1+2", pre, pre, pre},
      {"=HYPERLINK(\"http://x.example\")", pre, pre, pre},
      {"+49 30 1234567", pre, pre, pre},
      {"- M\u00fcller GmbH -", pre, pre, pre},
      {"-", pre, pre, pre},
      {"-1.", pre, pre, pre},
      {"-.5", pre, pre, pre},
      {"-1.2.3", pre, pre, pre},
      {"-1e3", pre, pre, pre},
      {"+-5", pre, pre, pre},
      {"@SUM(A1)", pre, pre, pre},
      {"'t Hoff", pre, pre, pre},
      {"'", pre, pre, pre},
      {"\t=1", pre, pre, pre},
      {"\r\nx", pre, pre, pre},
      {"\nx", pre, pre, pre},
      // Texts that Excel keeps as they are.
      {"RE-2024-017", raw, raw, raw},
      {"Muster GmbH", raw, raw, raw},
      {"DE89 3704 0044 0532 0130 00", raw, raw, raw},
      {"DE02 1203", raw, raw, raw},
      {"EUR", raw, raw, raw},
      {"x=1", raw, raw, raw},
      {" =1", raw, raw, raw},
      {"E5", raw, raw, raw},
      {"A1", raw, raw, raw},
      {"3M", raw, raw, raw},
      {"12 Monkeys", raw, raw, raw},
      {"March", raw, raw, raw},
      {"MARX1", raw, raw, raw},  // no month begins so
      {"Ma 1", raw, raw, raw},   // two letters begin more than one
      {"May & Baker 2024", raw, raw, raw},
      {"Tel. 030 1234567", raw, raw, raw},
      {"0815.pdf", raw, raw, raw},
      {"x.pdf (nicht valide)", raw, raw, raw},
      {"15. M\u00e4rz 2024", raw, raw, raw},        // not English: Excel's US rules keep it as text
      {"\uff10\uff18\uff11\uff15", raw, raw, raw},  // full-width digits are left alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    const auto expected = [&c](bool prefixed) {
      return (prefixed ? "'" : "") + std::string(c.value);
    };
    EXPECT_EQ(cell_input(c.value, ColumnKind::text), expected(c.text)) << "text column";
    EXPECT_EQ(cell_input(c.value, ColumnKind::amount), expected(c.amount)) << "amount column";
    EXPECT_EQ(cell_input(c.value, ColumnKind::date), expected(c.date)) << "date column";
  }
}

}  // namespace
