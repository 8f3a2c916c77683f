// The run on the process's own standard output, guarded as main guards it: a standard output
// that takes no line stops the run with its description, and the program's own descriptors
// never take the place of a closed standard stream.
#include "app/standard_streams.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>

#include "app/import_run.h"
#include "cii_invoice.h"
#include "pdf_builder.h"
#include "recording_table.h"
#include "temp_dir.h"

namespace {

const std::string valid_pdf =
    pdf_builder::make_pdf({pdf_builder::attachment("factur-x.xml", pdf_builder::cii_xml({}))});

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
    EXPECT_EQ(run.reported, "Schreiben in die Standardausgabe fehlgeschlagen");
    EXPECT_TRUE(run.own_descriptors_above_2);
  }
}

}  // namespace
