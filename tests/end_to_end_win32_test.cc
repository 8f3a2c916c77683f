// What only the Windows program meets: non-ASCII names through wide arguments, paths beyond
// MAX_PATH, an Excel that is busy for a while or goes away during the run, and the stand-in's own
// registration and start.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end_scenarios.h"
#include "excel/active_object.h"

namespace {

using namespace end_to_end;

const std::string other_clsid = "{00024500-0000-0000-C000-000000000046}";  // Excel's own

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> valid_row_for(const std::string& file_name) {
  std::vector<std::string> row = valid_row;
  row.back() = file_name;
  return row;
}

// An import of `files` valid invoices r1.pdf, r2.pdf, ... against a stand-in started with state.
struct Import {
  Outcome outcome;
  json dumped;  // null when the stand-in did not answer afterwards
};

Import import_valid(int files, const json& state) {
  Import result;
  StandIn excel;
  excel.start(state);
  TempDir folder;
  for (int i = 1; i <= files; ++i)
    pdf_builder::write_file(folder / ("r" + std::to_string(i) + ".pdf"), valid_pdf);
  result.outcome = run_process({importer, utf8_path(folder.path())});
  const auto dumped = excel.run({"dump"});
  if (dumped.status == 0) result.dumped = json::parse(dumped.out);
  return result;
}

// The calls a run makes on a fresh sheet before its first row is added. That row costs four
// (it also reads the number formats Excel gave it), every later one three.
constexpr long long first_row_calls = 4;
long long calls_before_rows() {
  const Import one = import_valid(1, one_sheet());
  EXPECT_EQ(one.outcome.status, 0) << one.outcome.err;
  return one.dumped.value("calls", 0LL) - first_row_calls;
}

// Member ids and type information cross processes too; the client keeps them per type, so rows
// after the first ask for none.
TEST(EndToEndWindows, RowsAfterTheFirstLookNothingUp) {
  const Import one = import_valid(1, one_sheet());
  const Import five = import_valid(5, one_sheet());
  ASSERT_EQ(five.outcome.status, 0) << five.outcome.err;
  EXPECT_GT(one.dumped.value("lookups", 0LL), 0);
  EXPECT_EQ(five.dumped.value("lookups", -1LL), one.dumped.value("lookups", -2LL));
}

TEST(EndToEndWindows, NonAsciiFolderAndFileNames) {
  const std::string folder = "Rechnungen M\u00e4rz \u20ac";
  const std::string file = "Rechnung M\u00fcller \u2013 Nr. 1.pdf";
  check_scenario({"non-ASCII names as the argument and in the listing",
                  one_sheet(),
                  {{folder + "/" + file, valid_pdf}},
                  {"OK: " + file, "Import fertig"},
                  0,
                  Grid{header, valid_row_for(file)},
                  "",
                  {"FOLDER/" + folder}});
}

// Excel rejects calls while a cell is being edited or a dialog is open; the run waits for it.
TEST(EndToEndWindows, BusyExcelIsWaitedFor) {
  const long long before_rows = calls_before_rows();
  struct Case {
    const char* code;
    const char* form;
    long long after;
  };
  // Busy from the second row's first call, or from the start, where the member lookups meet it.
  const Case cases[] = {
      {"0x8001010A", "result", before_rows + first_row_calls},
      {"0x80010001", "result", before_rows + first_row_calls},
      {"0x800AC472", "excepinfo", before_rows + first_row_calls},
      {"0x800AC472", "result", before_rows + first_row_calls},
      {"0x800AC472", "result", 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(std::string(one.code) + " as " + one.form + " after " + std::to_string(one.after));
    json state = one_sheet();
    state["busy"] = {{"after", one.after}, {"seconds", 2}, {"code", one.code}, {"form", one.form}};
    const Import run = import_valid(3, state);
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
    EXPECT_EQ(run.outcome.err, "");
    EXPECT_EQ(sorted(lines_of(run.outcome.out)),
              sorted({"OK: r1.pdf", "OK: r2.pdf", "OK: r3.pdf", "Import fertig"}));
    ASSERT_FALSE(run.dumped.is_null());
    EXPECT_GT(run.dumped["busy"]["rejected"], 0);
    auto table = zugferd_table(run.dumped);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 4u);
    EXPECT_EQ(table->front(), header);
    std::sort(table->begin() + 1, table->end());
    EXPECT_EQ(*table, Grid({header, valid_row_for("r1.pdf"), valid_row_for("r2.pdf"),
                            valid_row_for("r3.pdf")}));
  }
}

TEST(EndToEndWindows, ExcelGoingAwayStopsTheRun) {
  const long long before_rows = calls_before_rows();
  json state = one_sheet();
  // Gone in the middle of the third row: its row was added, its values not written.
  state["quit"] = {{"after", before_rows + first_row_calls + 3 + 1}};
  const Import run = import_valid(4, state);
  EXPECT_NE(run.outcome.status, 0);
  EXPECT_THAT(run.outcome.err, testing::HasSubstr("Excel ist nicht mehr erreichbar"));
  EXPECT_TRUE(run.dumped.is_null()) << "the stand-in still answers";
  // Two rows were written; the third file's failure names the call that lost Excel, and no
  // file after it is read.
  const auto lines = lines_of(run.outcome.out);
  ASSERT_EQ(lines.size(), 3u) << run.outcome.out;
  EXPECT_THAT(lines[0], testing::StartsWith("OK: r"));
  EXPECT_THAT(lines[1], testing::StartsWith("OK: r"));
  EXPECT_THAT(lines[2],
              testing::MatchesRegex(
                  "Fehler: r.\\.pdf ListRow\\.Range: Excel ist nicht mehr erreichbar, es wurde "
                  "beendet oder ist abgest\u00fcrzt \\(0x800706BE\\)"));
}

// A folder tree made and removed through extended paths, which every Windows call takes beyond
// MAX_PATH; on Windows the C runtime under std::filesystem stops there.
class DeepFolder {
 public:
  explicit DeepFolder(const std::filesystem::path& root) : path_(root.wstring()) {
    while (path_.size() < 300) {
      path_ += L"\\Ablage " + std::to_wstring(levels_.size() + 1) +
               L" der Buchhaltung aus dem SharePoint-Ordner";
      levels_.push_back(path_);
      EXPECT_TRUE(CreateDirectoryW(extended(path_).c_str(), nullptr)) << GetLastError();
    }
  }
  ~DeepFolder() {
    for (auto file = files_.rbegin(); file != files_.rend(); ++file)
      DeleteFileW(extended(*file).c_str());
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
      RemoveDirectoryW(extended(*level).c_str());
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  const std::wstring& path() const { return path_; }

  // Writes bytes to the file name (UTF-16, as Windows takes it) in the deepest folder.
  void write(const std::wstring& name, const std::string& bytes) {
    const std::wstring file = path_ + L"\\" + name;
    const HANDLE handle = CreateFileW(extended(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    files_.push_back(file);
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(handle);
  }

 private:
  static std::wstring extended(const std::wstring& path) { return L"\\\\?\\" + path; }

  std::wstring path_;
  std::vector<std::wstring> levels_;
  std::vector<std::wstring> files_;
};

// Deep OneDrive and SharePoint folders run past the 260 characters of MAX_PATH; the argument is
// the folder as a user types it, without the extended form.
TEST(EndToEndWindows, FoldersAndFilesBeyond260Characters) {
  StandIn excel;
  excel.start(one_sheet());
  TempDir root;
  DeepFolder folder(std::filesystem::absolute(root.path()));
  ASSERT_GE(folder.path().size(), 300u);
  folder.write(L"Rechnung 2024-017 Muster GmbH.pdf", valid_pdf);
  folder.write(L"ohne Rechnung.pdf", no_xml_pdf);
  const std::string folder_utf8 = automation::com::to_utf8(folder.path());
  const Outcome outcome = run_process({importer, folder_utf8});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(sorted(lines_of(outcome.out)),
            sorted({"OK: Rechnung 2024-017 Muster GmbH.pdf", "Keine ZUGFeRD: ohne Rechnung.pdf",
                    "Import fertig"}));
  auto table = zugferd_table(excel.dump());
  ASSERT_TRUE(table);
  Grid expected{header, valid_row_for("Rechnung 2024-017 Muster GmbH.pdf"),
                invalid("ohne Rechnung.pdf")};
  ASSERT_EQ(table->size(), expected.size());
  std::sort(table->begin() + 1, table->end());
  std::sort(expected.begin() + 1, expected.end());
  EXPECT_EQ(*table, expected);
}

// ---------------------------------------------------------------------------------------------
// excel-standin.exe register and unregister

constexpr wchar_t prog_id_clsid[] = L"Software\\Classes\\Excel.Application\\CLSID";

std::optional<std::string> mapped_clsid() {
  wchar_t value[128];
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, prog_id_clsid, nullptr, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string text;
  for (const wchar_t* c = value; *c != 0; ++c) text += static_cast<char>(*c);  // a GUID: ASCII
  return text;
}

void map_prog_id(const std::string& clsid) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, prog_id_clsid, 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring wide(clsid.begin(), clsid.end());
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                 static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

TEST(StandinWindows, RegisterTakesOnlyAFreeProgIdAndUnregisterOnlyItsOwn) {
  StandIn standin;  // registered while it lives
  const auto own = mapped_clsid();
  ASSERT_TRUE(own);
  EXPECT_EQ(standin.run({"register"}).status, 0);  // once more: nothing changes
  EXPECT_EQ(mapped_clsid(), own);

  const auto unregistered = standin.run({"unregister"});
  EXPECT_EQ(unregistered.status, 0) << unregistered.err;
  EXPECT_EQ(mapped_clsid(), std::nullopt);

  // On a machine with Excel the ProgID is Excel's: the stand-in must not take it over.
  map_prog_id(other_clsid);
  const auto refused = standin.run({"register"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, testing::HasSubstr("does not take it over"));
  EXPECT_EQ(mapped_clsid(), other_clsid);
  const auto left_alone = standin.run({"unregister"});
  EXPECT_EQ(left_alone.status, 1);
  EXPECT_THAT(left_alone.err, testing::HasSubstr("left alone"));
  EXPECT_EQ(mapped_clsid(), other_clsid);

  RegDeleteKeyW(HKEY_LOCAL_MACHINE, prog_id_clsid);
  EXPECT_EQ(standin.run({"register"}).status, 0);
  EXPECT_EQ(mapped_clsid(), own);
}

// A script reads `start`'s output through a pipe to its end; the server must not hold it open.
TEST(StandinWindows, StartEndsItsOutputWhenItReturns) {
  StandIn standin;
  // Wine starts its session's desktop and COM processes for the first programs that need them,
  // with their streams, and keeps them as long as the session: a stand-in before takes those.
  standin.start();
  ASSERT_EQ(standin.run({"stop"}).status, 0);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  std::wstring line =
      automation::com::command_line_argument(
          std::filesystem::absolute(automation::com::to_wide(EXCEL_STANDIN_BIN)).wstring()) +
      L" start";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  CloseHandle(write_end);
  CloseHandle(process.hThread);

  // Reads to the pipe's end, for at most 30 s.
  std::string output;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    DWORD available = 0;
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr)) {
      ended = GetLastError() == ERROR_BROKEN_PIPE;
      break;
    }
    if (available == 0) {
      Sleep(50);
      continue;
    }
    char buffer[256];
    DWORD read = 0;
    if (ReadFile(read_end, buffer, sizeof buffer, &read, nullptr)) output.append(buffer, read);
  }
  CloseHandle(read_end);
  EXPECT_TRUE(ended) << "the pipe stays open after start returned";
  WaitForSingleObject(process.hProcess, 30'000);
  DWORD status = 99;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  EXPECT_EQ(status, 0u) << output;
  EXPECT_EQ(standin.run({"dump"}).status, 0) << "the server is not running";
  EXPECT_EQ(standin.run({"stop"}).status, 0);
}

TEST(StandinWindows, CommandsReachTheRunningServer) {
  StandIn standin;
  const auto before = standin.run({"dump"});
  EXPECT_EQ(before.status, 1);
  EXPECT_THAT(before.err, testing::HasSubstr("no Excel stand-in is running"));
  standin.start(one_sheet({{"A1", "Nr"}}));
  const auto again = standin.run({"start"});
  EXPECT_EQ(again.status, 1);
  EXPECT_THAT(again.err, testing::HasSubstr("already running"));
  const auto shown = standin.run({"show"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.out, testing::HasSubstr("   1 | Nr\n"));
  const auto saved = standin.run({"save", "x.xlsx"});
  EXPECT_EQ(saved.status, 1);
  EXPECT_THAT(saved.err, testing::HasSubstr("cannot save"));
  EXPECT_EQ(standin.run({"stop"}).status, 0);
  EXPECT_EQ(standin.run({"dump"}).status, 1);
}

// As Excel, the COM face gives a date cell's Value as VT_DATE and its Value2 as VT_R8, and an
// error cell as VT_ERROR with Excel's code; the COM client reads only VT_DATE as a Date and only
// VT_ERROR 0x800A0000 plus a number as an ErrorValue.
TEST(StandinWindows, DatesAndErrorValuesCrossAsExcelsVariants) {
  StandIn standin;
  standin.start(one_sheet(
      {{"A1", {{"value", 45366.5}, {"format", "m/d/yyyy h:mm"}}}, {"B1", {{"error", "#N/A"}}}}));
  {
    const auto app = automation::get_active_object("Excel.Application");
    const auto book = automation::as_object(app->get("ActiveWorkbook"), "ActiveWorkbook");
    const auto sheet = automation::as_object(
        automation::as_object(book->get("Sheets"), "Sheets")->get("Item", {1}), "sheet");
    const auto range = [&sheet](const char* address) {
      return automation::as_object(sheet->get("Range", {std::string(address)}), address);
    };
    EXPECT_EQ(range("A1")->get("Value"), automation::Value(automation::Date{45366.5}));
    EXPECT_EQ(range("A1")->get("Value2"), automation::Value(45366.5));
    EXPECT_EQ(range("B1")->get("Value"), automation::Value(automation::ErrorValue{2042}));
    // Typed text arrives as text and is read as Excel reads it; a date comes back as a date.
    range("C1")->put("Value", std::string("2024-03-15"));
    EXPECT_EQ(range("C1")->get("Value"), automation::Value(automation::Date{45366}));
    range("D1")->put("Value", automation::Date{45367});
    EXPECT_EQ(range("D1")->get("Value2"), automation::Value(45367.0));
  }
  const json cells = standin.dump()["workbooks"][0]["sheets"][0]["cells"];
  EXPECT_EQ(cells["C1"], json({{"value", 45366.0}, {"format", "m/d/yyyy"}}));
  EXPECT_EQ(cells["D1"], json({{"value", 45367.0}, {"format", "m/d/yyyy"}}));
}

}  // namespace
