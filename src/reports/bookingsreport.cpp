#include "reports/bookingsreport.hpp"

#include <algorithm>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "platform/console.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "reports/reportoutput.hpp"
#include "reports/selection.hpp"
#include "store/accountfiles.hpp"
#include "store/booksnames.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"
#include "ui/draw.hpp"
#include "ui/lineinput.hpp"

namespace {

struct MonthYear {
  std::string month;  // the digits before the first "."
  std::string year;   // the digits after it
};

// A second "." changes nothing, and characters such as blanks are dropped: " 3.95" gives month "3"
// and year "95".
MonthYear splitMonthYear(const std::string& text) {
  MonthYear parts;
  bool inYear = false;
  for (const char c : text) {
    if (c == '.') inYear = true;
    else if (c >= '0' && c <= '9') (inYear ? parts.year : parts.month) += c;
  }
  return parts;
}

// The value of a run of digits (none is 0), held below any overflow.
int digitsValue(const std::string& digits) {
  int value = 0;
  // With the cap applied after each digit, the largest intermediate value is 99999999 x 10 + 9 =
  // 999999999, which still fits a 32-bit int.
  for (const char c : digits) value = std::min(value * 10 + (c - '0'), 99999999);
  return value;
}

// The records listed: all, or those whose month (full year x 100 + month) lies in [start, end].
struct ReportRange {
  bool all = true;
  int start = 0;
  int end = 0;
};

// One run's counting: the lines listed, and the sum of all their amounts.
struct RunState {
  ReportTarget* target = nullptr;
  ReportRange range;
  int lineNumber = 0;
  double grandTotal = 0;
};

const char* const ColumnHeader = "NR. Datum     Memo                          H\x84ufigkeit      Betrag";

// Each text is ten characters wide, even the blank one for an unknown value, so the column keeps
// its width. In CP437 the bytes AC and AB are the signs for a quarter and a half.
std::string frequencyText(int frequency) {
  switch (frequency) {
    case Once: return " einamlig ";
    case Monthly: return "monatlich ";
    case Quarterly: return "\xAC j\x84hrlich";
    case HalfYearly: return "\xAB j\x84hrlich";
    case Yearly: return " j\x84hrlich ";
    default: return std::string(10, ' ');
  }
}

// Both captions in use are 21 characters long, so the amount starts after 21 + 34 = 55 characters
// in section sums and grand total alike.
std::string sumLine(const std::string& caption, double amount) {
  return caption + std::string(34, ' ') + plainAmountText(amount, 11) + " DM";
}

bool listed(const ReportRange& range, const BookingRecord& record) {
  if (range.all) return true;
  // Dropping the day makes the date comparable with parseMonthYear's result: 19950315 / 100 =
  // 199503. Both end months are included, and an end before the start lists nothing.
  const int month = dateTextToNumber(record.date) / 100;
  return month >= range.start && month <= range.end;
}

// The listed records of one section file; their amounts go into the section's running sum.
void writeRecords(RunState& run, const BookingFile& file, int count, double& runningSum) {
  if (screenOutput) biosWait(100);
  // Record 0 is the file's header, so the bookings are records 1 to count.
  for (int k = 1; k <= count; ++k) {
    const BookingRecord record = readRecord(file, k);
    if (!listed(run.range, record)) continue;
    // A record outside the range has been skipped by now: it takes no number and adds to neither
    // sum.
    ++run.lineNumber;
    runningSum += record.amount;
    run.grandTotal += record.amount;
    // One blank before a single digit.
    std::string line(run.lineNumber < 10 ? 1 : 0, ' ');
    line.append(std::to_string(run.lineNumber)).append("  ").append(record.date).append("  ").append(record.payee);
    line.append("  ").append(frequencyText(record.frequency)).append("  ");
    line.append(plainAmountText(record.amount, 11)).append(" DM");
    writeReportLine(*run.target, line);
    // Lets a key press hold a long listing after any line; for the printer or the disk this
    // returns at once.
    pauseOnKey();
  }
}

// Where an account's section starts. With a range: its balance before the range's first
// month, the opening text and every booking dated earlier, posted or not as the listed ones
// count, so that the section's sum is the balance at the range's end and the next range opens
// where this one ended. Without a range: the opening text.
double accountOpening(const ReportRange& range, const BookingFile& account, const BookingRecord& header) {
  double balance = decimalTextToNumber(header.memo);
  if (range.all) return balance;
  for (int k = 1; k <= header.number; ++k) {
    const BookingRecord record = readRecord(account, k);
    if (dateTextToNumber(record.date) / 100 < range.start) balance += record.amount;
  }
  return balance;
}

// The column header between two separator lines.
void writeTableHead(ReportTarget& target) {
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, ColumnHeader);
  pauseOnKey();
  writeReportLine(target, SeparatorLine);
}

// A section's end: its running sum under a separator line, then two empty lines.
void writeSectionSum(ReportTarget& target, double runningSum) {
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, sumLine("Summe der Buchungen :", runningSum));
  writeReportLine(target, "");
  writeReportLine(target, "");
}

void writeAccountBlock(RunState& run, int n, const std::string& startText, const std::string& endText) {
  ReportTarget& target = *run.target;

  BookingFile account = openBookingFile(accountFileName(FileKind::Konto, n, ".dat"));
  const BookingRecord header = readRecord(account, 0);
  double runningSum = accountOpening(run.range, account, header);
  pauseOnKey();
  if (run.range.all) {
    writeReportLine(target, "Alle Buchungss\x84tze von Konto : " + header.payee);
    writeReportLine(target, "Anfangssaldo : " + header.memo);
  } else {
    writeReportLine(target, "Buchungss\x84tze von Konto    : " + header.payee);
    writeReportLine(target, "Zeitraum : " + startText + " bis " + endText + " :");
    writeReportLine(target, "Anfangssaldo : " + plainAmountText(runningSum, 11));
  }
  writeTableHead(target);
  writeRecords(run, account, header.number, runningSum);
  // The plan projects the balance the editor shows; the plan header's text dates from the
  // last time the plan was opened.
  const double balance = closingBalance(account);

  pauseOnKey();
  writeSectionSum(target, runningSum);
  writeReportLine(target, "Geplante Buchungen :");
  closeFile(account);
  BookingFile plan = openBookingFile(accountFileName(FileKind::Vorl, n, ".dat"));
  const BookingRecord planHeader = readRecord(plan, 0);
  runningSum = balance;
  writeReportLine(target, "Anfangssaldo : " + plainAmountText(balance, 11));
  writeTableHead(target);
  writeRecords(run, plan, planHeader.number, runningSum);

  pauseOnKey();
  writeSectionSum(target, runningSum);
  // In the archive's section the opening line comes under the column header.
  writeReportLine(target, "Buchungen aus der Ablage");
  writeTableHead(target);
  closeFile(plan);
  BookingFile archive = openBookingFile(accountFileName(FileKind::Ablage, n, ".dat"));
  const BookingRecord archiveHeader = readRecord(archive, 0);
  writeReportLine(target, "Anfangssaldo : " + archiveHeader.memo);
  runningSum = decimalTextToNumber(archiveHeader.memo);
  writeRecords(run, archive, archiveHeader.number, runningSum);

  closeFile(archive);
  writeSectionSum(target, runningSum);
}

// Backspace (8), Enter (13), Escape (27), the digits and the point.
const KeySet RangeKeys = withKeys(KeySet{}.set(8).set(13).set(27), ".0123456789");

// One run on the medium chosen; answers whether the output menu comes again: after the
// screen, or when the printer did not take the report; not when the menu was left.
bool runReport(const SelectionFlags& flags, int count) {
  ReportTarget target;
  const OutputMedium medium = chooseOutputMedium(target, BookingsReportName);
  if (medium == OutputMedium::None) return false;

  setMouseCursor(false);
  drawShadowWindow(150, 70, 450, 200, 15, 8, 7, "     Buchungs - Druckausgabe    ");
  drawLabel(160, 120, 15, 8, " Welcher Bereich aus den gew\x84hlten");
  drawLabel(160, 140, 15, 8, "  Konten soll ausgegeben werden ?");
  drawLabel(160, 160, 15, 8, "           Angabe : MM.JJ");
  drawLabel(160, 180, 15, 8, "              0 = alles");
  setMouseCursor(true);

  const std::string startText = inputDialog(230, 220, 15, 8, 7, 5, "Anfang : ", "OK", "", "", RangeKeys, false, false);
  if (startText == "     ") {
    const bool handedOver = closeReportTarget(target);
    return medium == OutputMedium::Screen || !handedOver;
  }
  RunState run;
  run.target = &target;
  std::string endText;
  // Only the month part decides: "0", "0.95" or no digits before the point list everything.
  if (digitsValue(splitMonthYear(startText).month) != 0) {
    endText = inputDialog(280, 255, 15, 8, 7, 5, "Ende   : ", "OK", "", "", RangeKeys, false, false);
    run.range = ReportRange{false, parseMonthYear(startText), parseMonthYear(endText)};
  }

  setMouseCursor(false);
  if (screenOutput) clearConsole();
  const int listedAccounts = std::clamp(count, 0, SelectionRows);
  for (int n = 1; n <= listedAccounts; ++n)
    if (flags[static_cast<size_t>(n)] == 1) writeAccountBlock(run, n, startText, endText);

  writeReportLine(target, "");
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, sumLine("Gesamtsumme         :", run.grandTotal));
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, "");
  writeReportLine(target, "");
  if (screenOutput) {
    writeReportLine(target, "                             weiter mit >RETURN<");
    startWaiting();
    for (;;) {
      bool extended = false;
      const int key = readKeyCode(extended);
      if (!extended && (key == 13 || key == 27)) break;
    }
  } else {
    writeReportLine(target, "");
  }
  const bool handedOver = closeReportTarget(target);
  return medium == OutputMedium::Screen || !handedOver;
}

}  // namespace

// If 95 completes to 1995, "03.95" gives 1995 x 100 + 3 = 199503. Without year digits fullYear is
// bypassed and "3" gives just 3, which as a start lies below the months of any full date.
int parseMonthYear(const std::string& text) {
  const MonthYear parts = splitMonthYear(text);
  const int year = parts.year.empty() ? 0 : fullYear(digitsValue(parts.year));
  return year * 100 + digitsValue(parts.month);
}

void printBookings() {
  const int count = readAccountCount();
  SelectionFlags flags{};
  bool started = false;
  selectAccounts("       Druckauswahl - Buchungen       ", count, flags, started);
  if (!started) return;

  // Marks and count stay as they are between runs, so the same accounts can go to another medium
  // or use another range.
  for (;;) {
    const bool again = runReport(flags, count);
    setMouseCursor(false);
    wipeScreen(1);
    setMouseCursor(true);
    if (!again) return;
  }
}
