// The real zugferd-import against a stand-in Excel, with a standard output that takes no line:
// closed at start, or a pipe whose reader has gone. The run stops with the description on
// standard error and a non-zero status instead of dying silently or writing its lines into the
// Excel connection; the row written before the first line stays.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cii_invoice.h"
#include "excel_states.h"
#include "pdf_builder.h"
#include "standin_process.h"
#include "temp_dir.h"

namespace {

enum class Output { closed, pipe_without_reader };

// Runs the importer on folder with standard output as given; its standard error goes to err.
int run_importer(const std::string& folder, Output output, const std::filesystem::path& err) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err_fd < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
    ::close(err_fd);
    if (output == Output::closed) {
      ::close(1);
    } else {
      int pipe[2];
      if (::pipe(pipe) != 0 || ::dup2(pipe[1], 1) < 0) ::_exit(126);
      ::close(pipe[0]);
      ::close(pipe[1]);
    }
    ::execl(ZUGFERD_IMPORT_BIN, ZUGFERD_IMPORT_BIN, folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StandardOutput, ALineThatCannotBeWrittenStopsTheRun) {
  for (const auto output : {Output::closed, Output::pipe_without_reader}) {
    SCOPED_TRACE(output == Output::closed ? "closed" : "pipe without reader");
    StandIn excel;
    excel.start(one_sheet());
    TempDir dir;
    pdf_builder::write_file(
        dir / "a.pdf",
        pdf_builder::make_pdf({pdf_builder::attachment("x.xml", pdf_builder::cii_xml({}))}));
    EXPECT_EQ(run_importer(dir.path().string(), output, excel.runtime() / "err"), 1);
    std::ifstream err_file(excel.runtime() / "err");
    std::stringstream err;
    err << err_file.rdbuf();
    EXPECT_EQ(err.str(), "zugferd-import: Schreiben in die Standardausgabe fehlgeschlagen\n");
    const auto state = excel.dump().dump();
    EXPECT_THAT(state, testing::HasSubstr("RE-2024-017"));
    EXPECT_THAT(state, testing::Not(testing::HasSubstr("nicht valide")));
  }
}

}  // namespace
