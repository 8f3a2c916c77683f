// The stand-in's reading of typed input (US rules, as locale 1033 asks) and the 1900 date
// system behind its dates. Each case is Excel's documented or widely reported behaviour; where
// Excel's reading is not documented, tools/excel-standin/README.md says what the model does.
#include "typed_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <variant>

#include "date_system.h"
#include "excel_model.h"
#include "excel_states.h"
#include "fails_with.h"
#include "show.h"

namespace {

using automation::Value;
using excel_model::CellError;
using excel_model::CellValue;
using excel_model::Formula;
using excel_model::read_typed_input;
using nlohmann::json;
namespace formats = excel_model::formats;

constexpr int this_year = 2024;  // the year that dates without one fall in

std::string describe(const CellValue& value) {
  return std::visit(
      [](const auto& item) -> std::string {
        using T = std::decay_t<decltype(item)>;
        std::ostringstream out;
        out.precision(17);
        if constexpr (std::is_same_v<T, std::monostate>)
          out << "empty";
        else if constexpr (std::is_same_v<T, double>)
          out << "number " << item;
        else if constexpr (std::is_same_v<T, std::string>)
          out << "text \"" << item << "\"";
        else if constexpr (std::is_same_v<T, bool>)
          out << (item ? "TRUE" : "FALSE");
        else if constexpr (std::is_same_v<T, Formula>)
          out << "formula " << item.text;
        else
          out << "error " << item.code;
        return out.str();
      },
      value);
}

struct Case {
  const char* input;
  CellValue value;
  const char* format = "";
};

void check(const Case& c) {
  SCOPED_TRACE(c.input);
  const excel_model::TypedInput read = read_typed_input(c.input, this_year);
  const auto* number = std::get_if<double>(&read.value);
  const auto* expected = std::get_if<double>(&c.value);
  if (number != nullptr && expected != nullptr && *number != *expected)
    EXPECT_NEAR(*number, *expected, 1e-9) << describe(read.value);  // times are fractions of 86400
  else
    EXPECT_EQ(describe(read.value), describe(c.value));
  EXPECT_EQ(read.format, c.format);
  EXPECT_FALSE(read.prefix);
}

TEST(TypedInput, NumbersAsExcelReadsThem) {
  const Case cases[] = {
      {"0815", 815.0},  // leading zeros go
      {"2024", 2024.0},
      {"-119.00", -119.0},
      {"+5", 5.0},
      {".5", 0.5},
      {"5.", 5.0},
      {" 42 ", 42.0},
      // Only 15 significant digits are kept; the rest become zeros, not rounded.
      {"12345678901234567890", 12345678901234500000.0},
      {"1234567890123456", 1234567890123450.0},
      {"0.12345678901234567", 0.123456789012345},
      {"1E5", 100000.0, formats::scientific},
      {"1e-3", 0.001, formats::scientific},
      {"-1.5E3", -1500.0, formats::scientific},
      {"1,234", 1234.0, formats::thousands},
      {"1,234,567.5", 1234567.5, formats::thousands_decimals},
      {"5%", 0.05, formats::percent},
      {"1.1%", 0.011, formats::percent_decimals},
      {"-5%", -0.05, formats::percent},
      {"$5", 5.0, formats::currency},
      {"$1,234.50", 1234.5, formats::currency_decimals},
      {"-$5", -5.0, formats::currency},
      {"$-5", -5.0, formats::currency},
      {"(42)", -42.0},
      {"($42)", -42.0, formats::currency},
      {"1 1/2", 1.5, formats::fraction},
      {"0 5/4", 1.25, formats::fraction},
      {"-2 3/16", -2.1875, formats::fraction_two_digits},
  };
  for (const Case& c : cases) check(c);
}

TEST(TypedInput, DatesAndTimesBecomeSerialsOfThe1900DateSystem) {
  const Case cases[] = {
      {"2024-03-15", 45366.0, formats::date},
      {"2024/3/15", 45366.0, formats::date},
      {"3/15/2024", 45366.0, formats::date},
      {"03-15-2024", 45366.0, formats::date},
      {"3/15/24", 45366.0, formats::date},        // two-digit years 00 to 29 are 2000 to 2029
      {"1/2/30", 10960.0, formats::date},         // and 30 to 99 are 1930 to 1999
      {"12/2024", 45627.0, formats::month_year},  // the first of the month
      {"2024-03", 45352.0, formats::month_year},
      {"3/45", 16497.0, formats::month_year},  // no 45th day: March 1945
      {"3-4", 45355.0, formats::day_month},    // that day of the current year
      {"3/4", 45355.0, formats::day_month},
      {"15-Mar-2024", 45366.0, formats::day_month_year},
      {"15 March 2024", 45366.0, formats::day_month_year},
      {"Mar 15, 2024", 45366.0, formats::day_month_year},
      {"Jan 2024", 45292.0, formats::month_year},
      {"15-mar", 45366.0, formats::day_month},
      {"1/1/1900", 1.0, formats::date},
      {"2/28/1900", 59.0, formats::date},
      {"2/29/1900", 60.0, formats::date},  // the day Excel counts that never was
      {"3/1/1900", 61.0, formats::date},
      {"2/29/2024", 45351.0, formats::date},
      {"12/31/9999", 2958465.0, formats::date},
      {"10:30", 0.4375, formats::time},
      {"10:30:15", 37815.0 / 86400, formats::time_seconds},
      {"3:00 PM", 0.625, formats::time_am_pm},
      {"3:00:30 pm", 54030.0 / 86400, formats::time_seconds_am_pm},
      {"12:15 AM", 900.0 / 86400, formats::time_am_pm},
      {"3 PM", 0.625, formats::time_am_pm},
      {"25:00", 25.0 / 24, formats::elapsed_time},
      {"3/15/2024 10:30", 45366.4375, formats::date_time},
      {"2024-03-15 3:00 PM", 45366.625, formats::date_time},
  };
  for (const Case& c : cases) check(c);
}

// The forms that users most often meet by surprise: a and p for AM and PM, fractions of a
// second, and month names cut short or run together with the day. Excel's reading of gene
// symbols such as MARC1 and SEPT2 as 1 March and 2 September is why HGNC renamed those genes.
TEST(TypedInput, ShortTimesFractionsOfSecondsAndMonthNamesRunTogether) {
  const Case cases[] = {
      {"10:30 a", 0.4375, formats::time_am_pm},
      {"10:30a", 0.4375, formats::time_am_pm},
      {"3 p", 0.625, formats::time_am_pm},
      {"3P", 0.625, formats::time_am_pm},
      {"12 a", 0.0, formats::time_am_pm},
      {"10:30:15 p", 81015.0 / 86400, formats::time_seconds_am_pm},
      {"10:30:15.5", 37815.5 / 86400, formats::minutes_seconds_tenths},
      {"1:23.30", 83.3 / 86400, formats::minutes_seconds_tenths},  // minutes and seconds
      {"0:00.25", 0.25 / 86400, formats::minutes_seconds_tenths},
      {"SEPT2", 45537.0, formats::day_month},  // that day of the current year
      {"MARCH1", 45352.0, formats::day_month},
      {"DEC1", 45627.0, formats::day_month},
      {"MARC1", 45352.0, formats::day_month},
      {"sept 2", 45537.0, formats::day_month},
      {"Marc 15", 45366.0, formats::day_month},
      {"15-Sept-2024", 45550.0, formats::day_month_year},
      {"Octob 1, 2024", 45566.0, formats::day_month_year},
      {"Janu 2024", 45292.0, formats::month_year},
      {"3/15/2024 10:30 a", 45366.4375, formats::date_time},
      // Two letters are no month, nor are letters that begin no month's name.
      {"Ma 15", std::string("Ma 15")},
      {"MARX1", std::string("MARX1")},
      {"Marchs 1", std::string("Marchs 1")},
      {"SEPT", std::string("SEPT")},
      {"10:30 x", std::string("10:30 x")},
      {"10:30:60.5", std::string("10:30:60.5")},
      {"10:30:15.", std::string("10:30:15.")},
  };
  for (const Case& c : cases) check(c);
}

TEST(TypedInput, BooleansErrorsFormulasAndTexts) {
  const Case cases[] = {
      {"TRUE", true},
      {"false", false},
      {"True", true},
      {"#N/A", CellError{2042}},
      {"#n/a", CellError{2042}},
      {"#DIV/0!", CellError{2007}},
      {"#VALUE!", CellError{2015}},
      {"#REF!", CellError{2023}},
      {"#NAME?", CellError{2029}},
      {"#NUM!", CellError{2036}},
      {"#NULL!", CellError{2000}},
      {"=1+2", Formula{"=1+2"}},
      {"-A1*2", Formula{"=-A1*2"}},
      {"-3/4", Formula{"=-3/4"}},  // no signed number, so a formula
      {"", std::monostate{}},
      // Texts that no reader takes.
      {"RE-2024-017", std::string("RE-2024-017")},
      {"DE89 3704 0044 0532 0130 00", std::string("DE89 3704 0044 0532 0130 00")},
      {"M\u00fcller GmbH", std::string("M\u00fcller GmbH")},
      {"1,23", std::string("1,23")},  // no thousands grouping under US rules
      {"1,2345", std::string("1,2345")},
      {"12,34,567", std::string("12,34,567")},
      {"15.03.2024", std::string("15.03.2024")},  // German dates are no US dates
      {"2/30/2024", std::string("2/30/2024")},
      {"13/1/2024", std::string("13/1/2024")},
      {"3/15/1899", std::string("3/15/1899")},  // before Excel's calendar
      {"3/15/224", std::string("3/15/224")},
      {"3/0", std::string("3/0")},
      {"1/2/3/4", std::string("1/2/3/4")},
      {"3/4-2024", std::string("3/4-2024")},
      {"3 4", std::string("3 4")},
      {"Mar", std::string("Mar")},
      {"10:60", std::string("10:60")},
      {"13:00 PM", std::string("13:00 PM")},
      {"1 1/0", std::string("1 1/0")},
      {"12 345", std::string("12 345")},
      {"$5%", std::string("$5%")},
      {"5-", std::string("5-")},
      {"1E", std::string("1E")},
      {"0x1F", std::string("0x1F")},
      {"1E400", std::string("1E400")},
      {"TRUE!", std::string("TRUE!")},
      {"#N/A!", std::string("#N/A!")},
      {"#SPILL!", std::string("#SPILL!")},
  };
  for (const Case& c : cases) check(c);
}

TEST(TypedInput, TheApostropheKeepsTheRestAsTextAndIsRemembered) {
  const struct {
    const char* input;
    CellValue value;
  } cases[] = {{"'0815", std::string("0815")},
               {"'=1+2", std::string("=1+2")},
               {"''t Hoff", std::string("'t Hoff")},
               {"'TRUE", std::string("TRUE")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto read = read_typed_input(c.input, this_year);
    EXPECT_EQ(read.value, c.value);
    EXPECT_TRUE(read.prefix);
  }
  EXPECT_EQ(read_typed_input("'", this_year).value, CellValue{});
  EXPECT_TRUE(fails_with<automation::Error>([] { read_typed_input("- M\u00fcller -", this_year); },
                                            "is not a valid formula"));
}

TEST(DateSystem, SerialsVtDatesAndFormats) {
  EXPECT_EQ(excel_model::serial_of({2024, 3, 15}), 45366.0);
  EXPECT_EQ(excel_model::serial_of({1900, 2, 29}), 60.0);
  EXPECT_EQ(excel_model::serial_of({1899, 12, 31}), std::nullopt);
  EXPECT_EQ(excel_model::serial_of({2023, 2, 29}), std::nullopt);
  EXPECT_EQ(excel_model::civil_of(60).day, 29);
  EXPECT_EQ(excel_model::civil_of(61).month, 3);

  // Excel's serials equal VT_DATE's days from 1 March 1900; before, they are one less.
  EXPECT_EQ(excel_model::date_value(45366.5), Value(automation::Date{45366.5}));
  EXPECT_EQ(excel_model::date_value(61), Value(automation::Date{61}));
  EXPECT_EQ(excel_model::date_value(59), Value(automation::Date{60}));
  EXPECT_EQ(excel_model::date_value(1), Value(automation::Date{2}));
  EXPECT_EQ(excel_model::date_value(0.4375), Value(automation::Date{0.4375}));  // a time alone
  EXPECT_EQ(excel_model::date_value(60), Value(60.0));  // no VT_DATE names 29 February 1900
  EXPECT_EQ(excel_model::serial_of_days(61), 61.0);
  EXPECT_EQ(excel_model::serial_of_days(60), 59.0);
  EXPECT_EQ(excel_model::serial_of_days(0.25), 0.25);
  EXPECT_EQ(excel_model::serial_of_days(-1), std::nullopt);
  EXPECT_EQ(excel_model::serial_of_days(2958466), std::nullopt);  // after 9999

  for (const char* format : {"m/d/yyyy", "d-mmm-yy", "h:mm AM/PM", "[h]:mm:ss", "[$-409]mmmm"})
    EXPECT_TRUE(excel_model::is_date_format(format)) << format;
  for (const char* format :
       {"General", "0.00E+00", "$#,##0_);($#,##0)", "\"days\" 0", "[Red]0.00", "0\\d", "#,##0 _m"})
    EXPECT_FALSE(excel_model::is_date_format(format)) << format;

  EXPECT_EQ(excel_model::date_text(45366), "2024-03-15");
  EXPECT_EQ(excel_model::date_text(45366.4375), "2024-03-15 10:30");
  EXPECT_EQ(excel_model::date_text(37815.0 / 86400), "10:30:15");
  EXPECT_EQ(excel_model::date_text(45366.9999999), "2024-03-16");  // rounded to the second
  EXPECT_EQ(excel_model::date_text(60), "1900-02-29");
}

// Range members on typed cells: what Value, Value2, NumberFormat and PrefixCharacter give.
TEST(TypedInput, CellsKeepTheirKindFormatAndPrefix) {
  auto instance = excel_model::load(one_sheet({}));
  const auto app = excel_model::application(instance);
  const auto sheet = automation::as_object(
      automation::as_object(automation::as_object(app->get("ActiveWorkbook"), "")->get("Sheets"),
                            "")
          ->get("Item", {1}),
      "");
  const auto range = [&sheet](const char* address) {
    return automation::as_object(sheet->get("Range", {std::string(address)}), address);
  };
  range("A1:F1")->put("Value", automation::Array{1,
                                                 6,
                                                 {std::string("2024-03-15"), std::string("#N/A"),
                                                  std::string("'0815"), std::string("1/15/1900"),
                                                  std::string("2/29/1900"), std::string("0815")}});
  EXPECT_EQ(range("A1")->get("Value"), Value(automation::Date{45366}));
  EXPECT_EQ(range("A1")->get("Value2"), Value(45366.0));
  EXPECT_EQ(range("A1")->get("NumberFormat"), Value(std::string("m/d/yyyy")));
  EXPECT_EQ(range("B1")->get("Value"), Value(automation::ErrorValue{2042}));
  EXPECT_EQ(range("C1")->get("Value"), Value(std::string("0815")));
  EXPECT_EQ(range("C1")->get("PrefixCharacter"), Value(std::string("'")));
  EXPECT_EQ(range("D1")->get("Value"), Value(automation::Date{16}));
  EXPECT_EQ(range("E1")->get("Value"), Value(60.0));
  EXPECT_EQ(range("F1")->get("Value"), Value(815.0));
  EXPECT_EQ(range("F1")->get("PrefixCharacter"), Value(std::string("")));
  EXPECT_EQ(range("F1")->get("NumberFormat"), Value(std::string("General")));
  EXPECT_EQ(range("A1:B1")->get("NumberFormat"), Value(automation::Null{}));  // a mix

  // The state file carries all of it, and loads back the same.
  const json dumped = excel_model::dump(*instance);
  const json cells = dumped["workbooks"][0]["sheets"][0]["cells"];
  EXPECT_EQ(cells["A1"], json({{"value", 45366.0}, {"format", "m/d/yyyy"}}));
  EXPECT_EQ(cells["B1"], json({{"error", "#N/A"}}));
  EXPECT_EQ(cells["C1"], json({{"value", "0815"}, {"prefix", true}}));
  EXPECT_EQ(excel_model::dump(*excel_model::load(dumped)), dumped);

  // Another entry clears the prefix; clearing keeps the format, so a number put later is a date.
  range("C1")->put("Value2", std::string("x"));
  EXPECT_EQ(range("C1")->get("PrefixCharacter"), Value(std::string("")));
  range("A1")->call("ClearContents");
  EXPECT_EQ(range("A1")->get("Value"), Value(automation::Empty{}));
  range("A1")->put("Value", 45367.0);
  EXPECT_EQ(range("A1")->get("Value"), Value(automation::Date{45367}));
  // A date typed into a cell shown as a date keeps the cell's own format.
  range("A1")->put("NumberFormat", std::string("yyyy-mm-dd"));
  range("A1")->put("Value", std::string("3/4/2024"));
  EXPECT_EQ(range("A1")->get("NumberFormat"), Value(std::string("yyyy-mm-dd")));
  range("A1:B2")->put("NumberFormat", std::string("General"));
  EXPECT_EQ(range("A1:B2")->get("NumberFormat"), Value(std::string("General")));

  // Dates and error values put as such.
  range("G1")->put("Value", automation::Date{45366.5});
  EXPECT_EQ(range("G1")->get("Value2"), Value(45366.5));
  EXPECT_EQ(range("G1")->get("NumberFormat"), Value(std::string(formats::date_time)));
  range("G2")->put("Value", automation::ErrorValue{2007});
  EXPECT_EQ(range("G2")->get("Value"), Value(automation::ErrorValue{2007}));
  EXPECT_TRUE(fails_with<automation::Error>(
      [&] { range("G3")->put("Value", automation::Date{-1}); }, "dates run from 1900"));
  EXPECT_TRUE(fails_with<automation::Error>(
      [&] { range("G3")->put("Value", automation::ErrorValue{7}); }, "is not a cell error"));
  EXPECT_TRUE(fails_with<automation::Error>([&] { range("G3")->put("NumberFormat", 5); },
                                            "NumberFormat must be a text"));
}

// show prints dates as dates and numbers as Excel's General format shows them.
TEST(TypedInput, ShowPrintsCellsAsExcelShowsThem) {
  const struct {
    json cell;
    const char* shown;
  } cases[] = {
      {45366.0, "45366"},
      {{{"value", 45366.0}, {"format", "m/d/yyyy"}}, "2024-03-15"},
      {{{"value", 45366.4375}, {"format", "m/d/yyyy h:mm"}}, "2024-03-15 10:30"},
      {{{"value", 0.4375}, {"format", "h:mm"}}, "10:30"},
      {{{"value", 0.05}, {"format", "0%"}}, "0.05"},
      {12345678901234500000.0, "1.23457E+19"},
      {12345678901.0, "12345678901"},
      {123456789012.0, "1.23457E+11"},
      {1.0 / 3, "0.333333333"},
      {-119.0, "-119"},
      {0.1 + 0.2, "0.3"},
      {1e-10, "1E-10"},
      {true, "TRUE"},
      {{{"error", "#N/A"}}, "#N/A"},
      {{{"value", "0815"}, {"prefix", true}}, "0815"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::ostringstream out;
    standin::show(one_sheet({{"A1", c.cell}}), out);
    EXPECT_NE(out.str().find(std::string("   1 | ") + c.shown + "\n"), std::string::npos)
        << out.str();
  }
}

}  // namespace
