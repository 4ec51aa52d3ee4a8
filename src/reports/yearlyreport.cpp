/*
 * Prints one year's balance for a chosen set of accounts. The typed year and the marked accounts
 * are settled once, before the loop; each pass then asks for a medium, sums the bookings, writes
 * the table and closes the target. Disk output and an accepted print job end the run, while screen
 * output and a failed print lead back to the output menu.
 */
#include "reports/yearlyreport.hpp"

#include <string>

#include "accounts/amounttext.hpp"
#include "platform/console.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "reports/reportoutput.hpp"
#include "reports/selection.hpp"
#include "reports/yearbalance.hpp"
#include "store/booksnames.hpp"
#include "store/records.hpp"
#include "store/datetext.hpp"
#include "ui/lineinput.hpp"

namespace {

std::string amountText(double amount) { return plainAmountText(amount, 11); }

// Checked before std::stoi, which throws on text that does not begin with a number; "7" already
// fails on its length.
bool twoDigits(const std::string& text) {
  return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9';
}

void writeReport(ReportTarget& target, int year, const YearBalance& sums) {
  writeReportLine(target, std::string("                              Konten - Bilanzjahr ").append(std::to_string(year)));
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, "               Einnahmen                        Ausgaben");
  writeReportLine(target, SeparatorLine);
  // The order follows the frequency codes, since f - Once picks the caption. Each caption is 12
  // characters wide in CP437, where \xAC is the quarter and \xAB the half sign, so the amounts
  // start in one column.
  const char* const captions[] = {"Einmalig   :", "Monatlich  :", "\xAC j\x84hrlich :", "\xAB j\x84hrlich :",
                                  "J\x84hrlich   :"};
  const std::string gap(21, ' ');
  for (size_t f = Once; f <= Yearly; ++f) {
    writeReportLine(target, captions[f - Once] + amountText(sums.income[f]) + gap + amountText(sums.expenses[f]));
    writeReportLine(target, "");
  }
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, "Summe      :" + amountText(sums.incomeTotal) + gap + amountText(sums.expenseTotal));
  writeReportLine(target, "");
  writeReportLine(target, SeparatorLine);
  // The text between the two balances is 21 characters long, like gap, which keeps the end balance
  // under the expenses.
  writeReportLine(target, "Anf. Saldo :" + amountText(sums.openingSum) + "          EndSaldo : " +
                              amountText(sums.endBalance));
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, SeparatorLine);
  writeReportLine(target, "");
}

}  // namespace

void printYearlyBalance() {
  setMouseCursor(false);
  const std::string typed = inputDialog(230, 120, 15, 8, 7, 2, "Welches Bilanzjahr : ", "OK", "Abbruch", "",
                                        withKeys(KeySet{}.set(8).set(13).set(27), "0123456789"), true, false);
  // Only two digits name a year, so that "00" is 2000; a blank, one digit or Abbruch end here.
  if (!twoDigits(typed)) return;
  const int year = fullYear(std::stoi(typed));

  const int count = readAccountCount();
  SelectionFlags flags{};
  bool started = false;
  selectAccounts("       Druckauswahl - Bilanzen        ", count, flags, started);
  if (!started) return;

  for (;;) {
    // Each pass gets a new target, so no text or open file of an earlier attempt is carried into
    // the next.
    ReportTarget target;
    const OutputMedium medium = chooseOutputMedium(target, BalanceReportName);
    if (medium == OutputMedium::None) return;
    YearBalance sums = computeYearBalance(flags, count, year);
    // Without a booking of the year the sums stay 0; the opening balances are still reported.
    if (sums.found == 0) sums.incomeTotal = sums.expenseTotal = sums.endBalance = 0;
    setMouseCursor(false);
    if (medium == OutputMedium::Screen) clearConsole();
    writeReport(target, year, sums);
    if (medium == OutputMedium::Screen) {
      // The key stays in the buffer: it is the first one the output menu reads.
      startWaiting();
      nextUserInput(0);
      wipeScreen(1);
    }
    setMouseCursor(true);
    const bool handedOver = closeReportTarget(target);
    if (medium != OutputMedium::Screen && handedOver) return;
  }
}
