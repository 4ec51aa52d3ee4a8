// What talvero-export does once its command line is read: the lock, the data check, the
// reading, the journal or CSV, and the output file written whole.
#pragma once

#include <string>

#include "exchange/exportbooks.hpp"

struct ExportRequest {
  ExportOptions options;
  bool csv = false;
  std::string outputFile;  // absolute; empty: the text is answered for standard output
};

// Answers the exit code: 0 with the export in `text` (or written to the output file), 1 with
// the lines to show in `message` (German, UTF-8) when nothing was exported.
int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today, std::string& text,
                std::string& message);
