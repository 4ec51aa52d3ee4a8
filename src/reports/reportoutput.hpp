// Where the two text reports go: the output menu, the printer (the system's spooler through
// lp), a file in the installation directory, or the text console on the screen, and the
// pause that screen output offers.
#pragma once

#include <string>

#include "store/recordfile.hpp"

enum class OutputMedium { None, Printer, Disk, Screen };

// The open output of one report run. The disk file is created at the first line and written
// as one atomic change when the target closes; the printer gets the whole report at close.
struct ReportTarget {
  OutputMedium medium = OutputMedium::None;
  std::string diskFileName;  // e.g. "buchungen.txt", in the installation directory
  bool created = false;
  RecordFile file;
  std::string printerText;  // UTF-8 with LF line ends
};

// True exactly while a report writes to the screen.
extern bool screenOutput;

// 79 box-drawing lines, a whole report line.
extern const std::string SeparatorLine;

// The menu "Ausgabemedium bestimmen"; opens target on the medium chosen, unless it is None.
OutputMedium chooseOutputMedium(ReportTarget& target, const std::string& diskFileName);

// One report line (CP437) followed by the line end.
void writeReportLine(ReportTarget& target, const std::string& text);

// While screen output is on and a key was pressed: 200 ms, then keys are read until Enter or
// Escape.
void pauseOnKey();

// Hands the report over: the file's change reaches the disk, the printer text goes to lp
// (only when a line was written), the window served meanwhile. False when lp did not take
// it (or was still busy after 30 s and was ended): the box "Drucker nicht bereit !" has been
// shown, and the report offers its output menu again. A close request while lp is busy ends
// lp and unwinds as QuitRequested.
bool closeReportTarget(ReportTarget& target);

// CP437 bytes as UTF-8, each code as the DOS screen shows it.
std::string cp437ToUtf8(const std::string& text);

