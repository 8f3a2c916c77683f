#include "app/import_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>

#include "app/standard_streams.h"
#include "cii_invoice.h"
#include "fails_with.h"
#include "pdf_builder.h"
#include "recording_table.h"
#include "temp_dir.h"

namespace {

using pdf_builder::attachment;
using pdf_builder::make_pdf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

const std::string valid_pdf = make_pdf({attachment("factur-x.xml", pdf_builder::cii_xml({}))});
const std::string no_xml_pdf = make_pdf({});
const std::string damaged_pdf = "%PDF-1.7\ncut off\n";

std::string valid_row(const std::string& file_name) {
  return "row: RE-2024-017|2024-03-15|Muster GmbH|Beispiel AG|100.00|19.00|119.00|EUR|"
         "DE02120300000000202051|2024-04-14|" +
         file_name;
}

std::string invalid_row(const std::string& file_name) {
  return "row: ||||||||||" + file_name + " (nicht valide)";
}

struct Pass {
  Log log;
  RecordingTable table{log};
  LogBuffer buffer{log};
  std::ostream out{&buffer};

  void operator()(const std::filesystem::path& folder) { run_import(folder.string(), table, out); }
};

TEST(ImportRun, OneFileGivesItsLineAndRowInOrder) {
  const struct {
    const char* name;
    std::string bytes;  // empty: a sub-folder of that name
    std::vector<std::string> expected;
    const char* description = "";  // a fragment of the failure's description, for "Fehler:"
  } cases[] = {
      {"rechnung.pdf", valid_pdf, {valid_row("rechnung.pdf"), "line: OK: rechnung.pdf"}},
      {"RECHNUNG.PDF", valid_pdf, {valid_row("RECHNUNG.PDF"), "line: OK: RECHNUNG.PDF"}},
      {".versteckt.Pdf", valid_pdf, {valid_row(".versteckt.Pdf"), "line: OK: .versteckt.Pdf"}},
      {"März 2024 – Nr. 1.pdf",
       no_xml_pdf,
       {"line: Keine ZUGFeRD: März 2024 – Nr. 1.pdf", invalid_row("März 2024 – Nr. 1.pdf")}},
      {"kaputt.pdf",
       damaged_pdf,
       {"line: Fehler: kaputt.pdf ", invalid_row("kaputt.pdf")},
       "kaputt.pdf: unable to find trailer dictionary"},
      {"archiv.pdf",
       "",
       {"line: Fehler: archiv.pdf ", invalid_row("archiv.pdf")},
       "archiv.pdf: is a folder, not a PDF file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.bytes.empty())
      std::filesystem::create_directory(dir / c.name);
    else
      pdf_builder::write_file(dir / c.name, c.bytes);
    Pass run;
    run(dir.path());
    ASSERT_EQ(run.log.size(), 4u);
    EXPECT_EQ(run.log[0], "open");
    if (*c.description != '\0') {
      EXPECT_THAT(run.log[1], StartsWith(c.expected[0]));
      EXPECT_THAT(run.log[1], HasSubstr(c.description));
    } else {
      EXPECT_EQ(run.log[1], c.expected[0]);
    }
    EXPECT_EQ(run.log[2], c.expected[1]);
    EXPECT_EQ(run.log[3], "line: Import fertig");
  }
}

TEST(ImportRun, PassesOverWhatIsNoPdf) {
  TempDir dir;
  for (const char* name : {"rechnung.pdf.bak", "beleg.pdfx", "notes.txt", "pdf"})
    pdf_builder::write_file(dir / name, valid_pdf);
  std::filesystem::create_directory(dir / "unter");
  pdf_builder::write_file(dir / "unter" / "tief.pdf", valid_pdf);
  Pass run;
  run(dir.path());
  EXPECT_THAT(run.log, ElementsAre("open", "line: Import fertig"));
}

TEST(ImportRun, EveryPdfOnceAndFailuresStayWithTheirFile) {
  TempDir dir;
  pdf_builder::write_file(dir / "a.pdf", valid_pdf);
  pdf_builder::write_file(dir / "b.pdf", damaged_pdf);
  pdf_builder::write_file(dir / "c.pdf", valid_pdf);
  Pass run;
  run(dir.path());
  ASSERT_EQ(run.log.size(), 8u);
  auto rows = run.log;
  std::sort(rows.begin(), rows.end());
  EXPECT_THAT(rows, ElementsAre(testing::StartsWith("line: Fehler: b.pdf "), "line: Import fertig",
                                "line: OK: a.pdf", "line: OK: c.pdf", "open", valid_row("a.pdf"),
                                valid_row("c.pdf"), invalid_row("b.pdf")));
  EXPECT_EQ(run.log.back(), "line: Import fertig");
}

TEST(ImportRun, EmptyFolderArgumentIsTheWorkingDirectory) {
  TempDir dir;
  pdf_builder::write_file(dir / "hier.pdf", valid_pdf);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Pass run;
  run_import("", run.table, run.out);
  std::filesystem::current_path(previous);
  EXPECT_THAT(run.log, ElementsAre("open", valid_row("hier.pdf"), "line: OK: hier.pdf",
                                   "line: Import fertig"));
}

TEST(ImportRun, UnlistableFolderStopsBeforeTheTableIsOpened) {
  TempDir dir;
  pdf_builder::write_file(dir / "datei.pdf", valid_pdf);
  for (const auto& folder : {dir / "fehlt", dir / "datei.pdf"}) {
    SCOPED_TRACE(folder);
    Pass run;
    EXPECT_TRUE(fails_with([&] { run(folder); }, "cannot list folder \"" + folder.string()));
    EXPECT_TRUE(run.log.empty());
  }
}

TEST(ImportRun, FailingOpenStopsTheRun) {
  TempDir dir;
  pdf_builder::write_file(dir / "a.pdf", valid_pdf);
  Pass run;
  run.table.open_failure = "no running Excel";
  EXPECT_TRUE(fails_with([&] { run(dir.path()); }, "no running Excel"));
  EXPECT_TRUE(run.log.empty());
}

TEST(ImportRun, FailingRowsAndLines) {
  const struct {
    const char* label;
    std::string bytes;
    std::map<int, std::string> failing_calls;
    std::string refused_prefix;
    std::vector<std::string> expected;  // after "open"
    const char* stop;                   // the failure that stops the run, if it stops
  } cases[] = {
      {"row of a read invoice",
       valid_pdf,
       {{1, "Excel says no"}},
       "\x01",
       {"line: Fehler: r.pdf Excel says no", invalid_row("r.pdf"), "line: Import fertig"},
       nullptr},
      {"empty description keeps the blank",
       valid_pdf,
       {{1, ""}},
       "\x01",
       {"line: Fehler: r.pdf ", invalid_row("r.pdf"), "line: Import fertig"},
       nullptr},
      {"invalid row of a PDF without XML, then retried",
       no_xml_pdf,
       {{1, "busy"}},
       "\x01",
       {"line: Keine ZUGFeRD: r.pdf", "line: Fehler: r.pdf busy", invalid_row("r.pdf"),
        "line: Import fertig"},
       nullptr},
      {"invalid row fails twice",
       no_xml_pdf,
       {{1, "busy"}, {2, "gone"}},
       "\x01",
       {"line: Keine ZUGFeRD: r.pdf", "line: Fehler: r.pdf busy"},
       "gone"},
      {"OK line cannot be written",
       valid_pdf,
       {},
       "OK:",
       {valid_row("r.pdf"), "line: Fehler: r.pdf cannot write to standard output",
        invalid_row("r.pdf"), "line: Import fertig"},
       nullptr},
      {"Fehler line cannot be written",
       damaged_pdf,
       {},
       "Fehler:",
       {},
       "cannot write to standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    pdf_builder::write_file(dir / "r.pdf", c.bytes);
    Pass run;
    run.table.failing_calls = c.failing_calls;
    run.buffer.refused_prefix = c.refused_prefix;
    if (c.stop)
      EXPECT_TRUE(fails_with([&] { run(dir.path()); }, c.stop));
    else
      EXPECT_NO_THROW(run(dir.path()));
    auto expected = c.expected;
    expected.insert(expected.begin(), "open");
    EXPECT_EQ(run.log, expected);
  }
}

// What a run on the real standard output did in a child process whose standard output was
// first set up by `prepare`, then guarded as main guards it.
struct ChildRun {
  int status = -1;  // the exit status, or 128 + signal
  std::string reported;
  bool own_descriptors_above_2 = false;
};

ChildRun run_in_child(const std::filesystem::path& folder, const std::function<void()>& prepare) {
  int report[2];
  if (::pipe(report) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    prepare();
    guard_standard_streams();
    const int probe = ::open("/dev/null", O_RDONLY);
    std::string reported = probe > 2 ? "above|" : "taken|";
    int status = 0;
    try {
      Log log;
      RecordingTable table(log);
      run_import(folder.string(), table, std::cout);
      reported += "completed";
    } catch (const std::exception& failure) {
      reported += failure.what();
      status = 1;
    }
    if (::write(report[1], reported.data(), reported.size()) < 0) status = 2;
    ::_exit(status);
  }
  ::close(report[1]);
  ChildRun run;
  char buffer[512];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
    run.reported.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.own_descriptors_above_2 = run.reported.starts_with("above|");
  run.reported.erase(0, run.reported.find('|') + 1);
  return run;
}

TEST(ImportRun, UnwritableStandardOutputStopsTheRun) {
  TempDir dir;
  pdf_builder::write_file(dir / "a.pdf", valid_pdf);
  TempDir empty;
  const struct {
    const char* label;
    std::filesystem::path folder;
    std::function<void()> prepare;
  } cases[] = {
      {"closed at start", dir.path(), [] { ::close(1); }},
      {"closed at start, no PDF", empty.path(), [] { ::close(1); }},
      {"reader gone", dir.path(),
       [] {
         int pipe[2];
         if (::pipe(pipe) != 0) ::_exit(3);
         ::close(pipe[0]);
         ::dup2(pipe[1], 1);
         ::close(pipe[1]);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto run = run_in_child(c.folder, c.prepare);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.reported, "cannot write to standard output");
    EXPECT_TRUE(run.own_descriptors_above_2);
  }
}

}  // namespace
