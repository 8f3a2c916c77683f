#include "app/own_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OwnWindow, AsksForTheFolderOnlyInItsOwnWindowWithoutOne) {
  const struct {
    bool own_window;
    std::vector<std::string> arguments;
    bool asks;
  } cases[] = {
      {true, {"zugferd-import.exe"}, true},            // a double-click in Explorer
      {true, {"zugferd-import.exe", "C:\\R"}, false},  // a folder dropped onto it
      {true, {"zugferd-import.exe", ""}, false},       // an empty argument is the working directory
      {false, {"zugferd-import.exe"}, false},          // a console: usage, as scripts expect
      {false, {"zugferd-import.exe", "C:\\R"}, false},
      {true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.own_window) + " " + std::to_string(c.arguments.size()));
    EXPECT_EQ(asks_for_folder(c.own_window, c.arguments), c.asks);
  }
}

RunSummary completed(int ok, int no_invoice, int failed) {
  RunSummary summary;
  summary.ok = ok;
  summary.no_invoice = no_invoice;
  summary.failed = failed;
  return summary;
}

RunSummary stopped(int ok, int no_invoice, int failed, const std::string& stop) {
  RunSummary summary = completed(ok, no_invoice, failed);
  summary.stopped = true;
  summary.stop = stop;
  return summary;
}

TEST(OwnWindow, SummaryCountsTheFilesOrSaysWhyTheRunStopped) {
  const struct {
    RunSummary summary;
    std::string text;
  } cases[] = {
      {completed(10, 1, 2),
       "\n"
       "Zusammenfassung: 13 Dateien\n"
       "  OK:             10\n"
       "  Keine ZUGFeRD:   1\n"
       "  Fehler:          2\n"},
      {completed(1, 0, 0),
       "\n"
       "Zusammenfassung: 1 Datei\n"
       "  OK:             1\n"
       "  Keine ZUGFeRD:  0\n"
       "  Fehler:         0\n"},
      {completed(0, 0, 0), "\nIm Ordner wurde keine Rechnung gefunden.\n"},
      {stopped(0, 0, 0, "Excel läuft nicht"),
       "\n"
       "Import abgebrochen: Excel läuft nicht\n"
       "Es wurde keine Datei eingelesen.\n"},
      {stopped(120, 0, 1, "Excel wurde geschlossen"),
       "\n"
       "Import abgebrochen: Excel wurde geschlossen\n"
       "Bis zum Abbruch: 121 Dateien\n"
       "  OK:             120\n"
       "  Keine ZUGFeRD:    0\n"
       "  Fehler:           1\n"},
      // A stop whose description is empty still says that the run stopped.
      {stopped(0, 1, 0, ""),
       "\n"
       "Import abgebrochen.\n"
       "Bis zum Abbruch: 1 Datei\n"
       "  OK:             0\n"
       "  Keine ZUGFeRD:  1\n"
       "  Fehler:         0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(summary_text(c.summary), c.text);
  }
}

}  // namespace
