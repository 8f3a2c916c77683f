// The real zugferd-import against a running excel-standin, checked through the stand-in's dump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cii_invoice.h"
#include "excel_states.h"
#include "model_state.h"
#include "pdf_builder.h"
#include "process.h"
#include "standin_process.h"
#include "temp_dir.h"

namespace {

using json = nlohmann::json;
using Grid = std::vector<std::vector<std::string>>;
using pdf_builder::attachment;
using pdf_builder::make_pdf;

const std::string importer = ZUGFERD_IMPORT_BIN;

const std::string valid_pdf = make_pdf({attachment("factur-x.xml", pdf_builder::cii_xml({}))});
const std::string no_xml_pdf = make_pdf({});
// Values from a hostile or unlucky invoice that Excel would take for formulas.
const std::string formula_like_pdf = make_pdf(
    {attachment("factur-x.xml",
                pdf_builder::cii_xml({.seller = "=HYPERLINK(\"http://x.example/?q=1\",\"Klick\")",
                                      .buyer = "- M\u00fcller GmbH -",
                                      .gross = "-119.00"}))});

const std::vector<std::string> header = {
    "Rechnungsnummer", "Datum",        "Lieferant", "Kunde",        "Netto", "MwSt",
    "Brutto",          "W\u00e4hrung", "IBAN",      "Zahlungsziel", "Datei"};
const std::vector<std::string> valid_row = {"RE-2024-017", "2024-03-15", "Muster GmbH",
                                            "Beispiel AG", "100.00",     "19.00",
                                            "119.00",      "EUR",        "DE02120300000000202051",
                                            "2024-04-14",  "a.pdf"};
const std::vector<std::string> formula_like_row = {
    "RE-2024-017",
    "2024-03-15",
    "=HYPERLINK(\"http://x.example/?q=1\",\"Klick\")",
    "- M\u00fcller GmbH -",
    "100.00",
    "19.00",
    "-119.00",
    "EUR",
    "DE02120300000000202051",
    "2024-04-14",
    "f.pdf"};
const std::vector<std::string> empty_row(11);

std::vector<std::string> invalid(const std::string& file_name) {
  std::vector<std::string> row(11);
  row.back() = file_name + " (nicht valide)";
  return row;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The cells of the table "ZUGFERD" on the active workbook's first sheet, as texts.
std::optional<Grid> zugferd_table(const json& state) {
  const auto& workbooks = state.at("workbooks");
  const auto active = state.at("active_workbook");
  for (const auto& workbook : workbooks) {
    if (workbook.at("name") != active) continue;
    const auto& sheet = workbook.at("sheets").at(0);
    for (const auto& table : sheet.value("tables", json::array())) {
      if (table.at("name") != "ZUGFERD") continue;
      excel_model::Rect range;
      if (!excel_model::parse_range(table.at("range").get<std::string>(), range)) return Grid{};
      Grid grid;
      for (int row = range.top; row <= range.bottom; ++row) {
        grid.emplace_back();
        for (int column = range.left; column <= range.right; ++column) {
          const auto cell = sheet.at("cells").find(excel_model::cell_name(row, column));
          std::string text;
          if (cell != sheet.at("cells").end() && cell->contains("formula")) {
            text = "<formula> " + cell->at("formula").get<std::string>();
          } else if (cell != sheet.at("cells").end()) {
            const auto& value = cell->is_object() ? cell->value("value", json()) : *cell;
            text = value.is_string() ? value.get<std::string>() : value.dump();
          }
          grid.back().push_back(text);
        }
      }
      return grid;
    }
  }
  return std::nullopt;
}

struct Scenario {
  const char* label;
  std::optional<json> state;  // none: no Excel runs
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> lines;
  int status = 0;
  std::optional<Grid> table;  // the table afterwards; none: no stand-in to ask
  std::string error = "";     // a part of the description on standard error
  std::vector<std::string> args = {"FOLDER"};
  int runs = 1;
};

TEST(EndToEnd, Scenarios) {
  const json old_table =
      one_sheet({{"A1", "Nr"}, {"A2", "alt"}}, {{{"name", "ZUGFERD"}, {"range", "A1:A2"}}});
  const auto busy = [](const char* object, const char* member, const char* kind, int after,
                       int times) {
    return json{{"object", object}, {"member", member}, {"kind", kind},
                {"after", after},   {"times", times},   {"description", "Excel is busy"}};
  };
  const Scenario scenarios[] = {
      {"fresh sheet",
       one_sheet(),
       {{"a.pdf", valid_pdf}},
       {"OK: a.pdf", "Import fertig"},
       0,
       Grid{header, valid_row}},
      {"empty folder", one_sheet(), {}, {"Import fertig"}, 0, Grid{header}},
      {"values that look like formulas stay texts",
       one_sheet(),
       {{"f.pdf", formula_like_pdf}},
       {"OK: f.pdf", "Import fertig"},
       0,
       Grid{header, formula_like_row}},
      {"user data below the header stays and the rows follow it",
       one_sheet({{"C2", "Notiz"}}),
       {{"a.pdf", valid_pdf}},
       {"OK: a.pdf", "Import fertig"},
       0,
       Grid{header, {"", "", "Notiz", "", "", "", "", "", "", "", ""}, valid_row}},
      {"no invoice XML",
       one_sheet(),
       {{"x.pdf", no_xml_pdf}},
       {"Keine ZUGFeRD: x.pdf", "Import fertig"},
       0,
       Grid{header, invalid("x.pdf")}},
      {"damaged PDF",
       one_sheet(),
       {{"x.pdf", "%PDF-1.4\n"}},
       {"Fehler: x.pdf *", "Import fertig"},
       0,
       Grid{header, invalid("x.pdf")}},
      {"old rows are cleared",
       old_table,
       {{"a.pdf", valid_pdf}},
       {"OK: a.pdf", "Import fertig"},
       0,
       Grid{{"Nr"}, {"RE-2024-017"}}},
      {"two runs leave the second run's rows",
       one_sheet(),
       {{"a.pdf", valid_pdf}},
       {"OK: a.pdf", "Import fertig"},
       0,
       Grid{header, valid_row},
       "",
       {"FOLDER"},
       2},
      {"failing add_row leaves its empty row",
       one_sheet({}, json::array(), {busy("Range", "Value", "put", 11, 1)}),
       {{"x.pdf", no_xml_pdf}},
       {"Keine ZUGFeRD: x.pdf", "Fehler: x.pdf Excel is busy", "Import fertig"},
       0,
       Grid{header, empty_row, invalid("x.pdf")}},
      {"invalid row failing twice stops the run",
       one_sheet({}, json::array(), {busy("ListRows", "Add", "call", 0, 2)}),
       {{"x.pdf", no_xml_pdf}},
       {"Keine ZUGFeRD: x.pdf", "Fehler: x.pdf Excel is busy"},
       1,
       Grid{header},
       "Excel is busy"},
      {"failing clear is passed over",
       one_sheet({{"A1", "Nr"}, {"A2", "alt"}}, {{{"name", "ZUGFERD"}, {"range", "A1:A2"}}},
                 {busy("ListObject", "DataBodyRange", "get", 0, 1)}),
       {{"a.pdf", valid_pdf}},
       {"OK: a.pdf", "Import fertig"},
       0,
       Grid{{"Nr"}, {"alt"}, {"RE-2024-017"}}},
      {"no running Excel",
       std::nullopt,
       {{"a.pdf", valid_pdf}},
       {},
       1,
       std::nullopt,
       "no running Excel"},
      {"no workbook",
       json{{"workbooks", json::array()}, {"active_workbook", nullptr}},
       {{"a.pdf", valid_pdf}},
       {},
       1,
       std::nullopt,
       "ActiveWorkbook"},
      {"missing folder leaves the table alone",
       old_table,
       {},
       {},
       1,
       Grid{{"Nr"}, {"alt"}},
       "cannot list folder",
       {"FOLDER/fehlt"}},
      {"no argument leaves the table alone",
       old_table,
       {},
       {},
       2,
       Grid{{"Nr"}, {"alt"}},
       "missing argument",
       {}},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.label);
    StandIn excel;
    if (s.state) excel.start(*s.state);
    TempDir folder;
    for (const auto& [name, bytes] : s.files) pdf_builder::write_file(folder / name, bytes);
    std::vector<std::string> command = {importer};
    for (auto arg : s.args) {
      if (arg.starts_with("FOLDER")) arg.replace(0, 6, folder.path().string());
      command.push_back(arg);
    }
    Outcome outcome;
    for (int run = 0; run < s.runs; ++run) outcome = run_process(command);
    EXPECT_EQ(outcome.status, s.status) << outcome.err;
    const auto lines = lines_of(outcome.out);
    ASSERT_EQ(lines.size(), s.lines.size()) << outcome.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // "...*" stands for a line with that beginning, where the rest is the PDF reader's text.
      if (s.lines[i].ends_with('*'))
        EXPECT_THAT(lines[i], testing::StartsWith(s.lines[i].substr(0, s.lines[i].size() - 1)));
      else
        EXPECT_EQ(lines[i], s.lines[i]);
    }
    if (s.status == 0)
      EXPECT_EQ(outcome.err, "");
    else
      EXPECT_THAT(outcome.err, testing::HasSubstr(s.error));
    if (s.state && s.table) {
      EXPECT_EQ(zugferd_table(excel.dump()), s.table);
    }
  }
}

// The sample folder that the README imports: every kind of file, each once.
TEST(EndToEnd, SampleFolder) {
  StandIn excel;
  excel.start(one_sheet());
  TempDir folder;
  const auto made = run_process({MAKE_SAMPLES_BIN, (folder / "samples").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const auto outcome = run_process({importer, (folder / "samples").string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  auto lines = lines_of(outcome.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Import fertig");
  lines.pop_back();
  for (auto& line : lines) {
    if (line.starts_with("Fehler: ")) line = line.substr(0, line.find(".pdf ") + 4);
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_THAT(lines,
              testing::ElementsAre(
                  "Fehler: archiv.pdf", "Fehler: beschaedigt.pdf", "Keine ZUGFeRD: leeres-xml.pdf",
                  "Keine ZUGFeRD: nur-bild.pdf", "Keine ZUGFeRD: ohne-anhang.pdf",
                  "OK: RECHNUNG-019.PDF", "OK: Rechnung M\u00e4rz 2024 \u2013 Nr. 20.pdf",
                  "OK: andere-version.pdf", "OK: rechnung-017.pdf", "OK: rechnung-018.pdf"));
  const auto table = zugferd_table(excel.dump());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 11u);  // the header and one row per PDF
}

}  // namespace
