// What talvero-export does once its command line is read: the lock, the data check, the
// reading, the journal or CSV written transaction by transaction (or the HTML page), and the
// output file replaced whole.
#pragma once

#include <string>

#include "exchange/exportbooks.hpp"

// CsvGerman: the CSV as a spreadsheet in a German locale opens it (";", a decimal comma).
enum class ExportFormat { Journal, Csv, CsvGerman, Html };

struct ExportRequest {
  ExportOptions options;
  ExportFormat format = ExportFormat::Journal;
  std::string outputFile;  // absolute; empty: the text is answered for standard output
};

// Answers the exit code: 0 when the export was written to the output file, or else through
// `write` piece by piece; 1 with the lines to show in `message` (German, UTF-8) when nothing
// or, should a file fail to read on the way, not all of it was. Nothing is written before the
// books are found whole.
int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today,
                const ExportSink& write, std::string& message);
// The same with the export for standard output collected in `text`.
int exportBooks(const std::string& dir, const ExportRequest& request, const std::string& today, std::string& text,
                std::string& message);
