// A stand-in for the print spooler: an `lp` in a directory put first on PATH for one test,
// which keeps what it reads in a file and ends with a chosen status. No test ever reaches
// the machine's real printer.
#pragma once

#include <string>

struct FakePrinter {
  // The status of an lp that reads the report and then never ends by itself, as a spooler
  // that cannot reach its printer; it writes its process id to `pidFile` first.
  static constexpr int Hangs = -1;
  // In `dir` (ending in "/"): bin/lp, and lp-received for what it reads.
  FakePrinter(const std::string& dir, int status);
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;
  std::string bin;
  std::string received;
  std::string pidFile;
  std::string oldPath;
};
