/*
 * Pages through the yearly balances of the accounts marked in a selection dialog. showBalances()
 * draws a year's window, fills in its sums and then waits for a button; a change of year clears
 * `drawn`, which brings a full redraw with sums computed again. The totals window instead saves
 * and restores the picture beneath it, so the year's figures stay as they were. Keys and mouse
 * clicks are both reduced to a BalanceButton, so one switch serves them.
 */
#include "reports/balancescreen.hpp"

#include <string>

#include "accounts/amounttext.hpp"
#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/today.hpp"
#include "reports/selection.hpp"
#include "reports/yearbalance.hpp"
#include "store/records.hpp"
#include "ui/draw.hpp"
#include "ui/messagebox.hpp"

namespace {

// The values from Forward to Leave are indices into Buttons, so both must keep the same order.
// NoButton is no index.
enum BalanceButton : int { NoButton = -1, Forward = 0, Back = 1, Totals = 2, Leave = 3 };

// The literal is split after \x81 because a hex escape takes in every hex digit that follows, and
// the "c" would become part of it.
const ButtonPlace Buttons[] = {
    {100, 360, "  Vor   "}, {210, 360, " Zur\x81" "ck "}, {320, 360, " Saldo  "}, {430, 360, " Beenden "}};

std::string amountText(double amount) { return plainAmountText(amount, 11); }

// Leaves the mouse cursor hidden; showYear() shows it again once the figures are drawn.
void drawYearWindow(int year) {
  setMouseCursor(false);
  drawShadowWindow(60, 60, 560, 400, 15, 8, 7,
                   std::string("                  Konten - Bilanzjahr ")
                       .append(std::to_string(year))
                       .append("               "));
  drawLabel(80, 110, 15, 8, "                  Einnahmen                Ausgaben");
  setColor(15);
  rectangle(180, 122, 550, 240);
  const char* const captions[] = {"Einmalig   :", "Monatlich  :", "\xAC j\x84hrlich :", "\xAB j\x84hrlich :",
                                  "J\x84hrlich   :"};
  for (int f = 0; f < 5; ++f) drawLabel(80, 130 + 20 * f, 15, 8, captions[f]);
  drawLabel(80, 260, 15, 8, "Summe      :");
  setColor(15);
  line(63, 350, 557, 350);
  for (const ButtonPlace& button : Buttons) drawButton(button.x, button.y, 15, 7, button.text, true);
}

// The sums are read from the files each time, so they are those on disk at this moment.
void showYear(const SelectionFlags& flags, int count, int year) {
  YearBalance sums = computeYearBalance(flags, count, year);
  if (sums.found == 0) {
    sums.endBalance = 0;
    sums.openingSum = 0;
  }
  drawSunkenButton(350, 300, 15, 7, "Endsaldo :" + amountText(sums.endBalance));
  drawSunkenButton(80, 300, 15, 7, "Anf. Saldo :" + amountText(sums.openingSum));
  for (size_t f = Once; f <= Yearly; ++f) {
    // The same row formula as for the captions in drawYearWindow(), so the frequencies must follow
    // each other in the captions' order. Once lands at 130, the next at 150.
    const int y = 130 + 20 * static_cast<int>(f - Once);
    drawLabel(200, y, 15, 8, amountText(sums.income[f]));
    drawLabel(400, y, 15, 8, amountText(sums.expenses[f]));
  }
  drawLabel(200, 260, 15, 8, amountText(sums.incomeTotal));
  drawLabel(400, 260, 15, 8, amountText(sums.expenseTotal));
  setMouseCursor(true);
  if (sums.found == 0) messageBox(180, 180, 15, 8, 7, "Keine Eintr\x84ge gefunden !", "OK", "", true, false);
}

void showTotals(const SelectionFlags& flags, int count) {
  const TotalBalance sums = computeTotalBalance(flags, count);
  setMouseCursor(false);
  // Taken before the window is drawn and 30 further in both directions than the window's own
  // measures, so that putImage() at the same corner brings the year's window back whole.
  const Image saved = getImage(130, 90, 480, 350);
  drawShadowWindow(130, 90, 450, 320, 15, 8, 7, "Gesamtsaldo aller gew\x84hlten Konten:");
  drawSunkenButton(180, 145, 15, 7, "Anfangssalden :" + amountText(sums.openingSum));
  drawSunkenButton(180, 185, 15, 7, "Einnahmen     :" + amountText(sums.income));
  drawSunkenButton(180, 225, 15, 7, "Ausgaben      :" + amountText(sums.expenses));
  drawSunkenButton(180, 265, 15, 7, "Gesamtsaldo   :" + amountText(sums.total));
  setMouseCursor(true);

  startWaiting();
  for (;;) {
    // Input other than a key closes the window at once. Of the keys, a plain space keeps it open.
    if (!nextUserInput().keyed) break;
    bool extended = false;
    const int key = readKeyCode(extended);
    if (extended || key != ' ') {
      biosWait(100);
      break;
    }
  }
  setMouseCursor(false);
  putImage(130, 90, saved);
  setMouseCursor(true);
}

// The button a key stands for: Right or PgDn "Vor", Left or PgUp "Zurück", S "Saldo".
int keyButton(int key, bool extended) {
  // Extended keys are settled here because their codes coincide with letters: 77 is also "M", and
  // 83, the Delete key, is also "S" and must not open the totals.
  if (extended) return key == 77 || key == 81 ? Forward : key == 75 || key == 73 ? Back : NoButton;
  return key == 'S' || key == 's' ? Totals : NoButton;
}

// Waits for Escape, a key that stands for a button, or a left or right button, and answers
// the button chosen; Escape answers Leave with `animate` false.
int chooseButton(bool& animate) {
  startWaiting();
  for (;;) {
    const UserInput input = nextUserInput();
    if (input.keyed) {
      bool extended = false;
      const int key = readKeyCode(extended);
      if (key == 27 && !extended) {
        animate = false;
        return Leave;
      }
      const int button = keyButton(key, extended);
      if (button != NoButton) {
        animate = true;
        return button;
      }
      // A key without a button is dropped, and the wait goes on.
      continue;
    }
    const int state = input.buttons;
    if (state == 2) {
      animate = true;
      return Leave;
    }
    // The state is compared as a whole, so both buttons held together (3) choose nothing. A left
    // click beside the buttons starts the wait afresh.
    if (state == 1) {
      for (int b = Forward; b <= Leave; ++b)
        if (pointerOnButton(Buttons[b])) {
          animate = true;
          return b;
        }
      startWaiting();
    }
  }
}

}  // namespace

void showBalances() {
  const int count = readAccountCount();
  SelectionFlags flags{};
  bool started = false;
  selectAccounts("      Kontenbilanz - Dateiauswahl     ", count, flags, started);
  if (!started) return;

  // Taken from today(), so the first page follows a date set in the program, not just the
  // machine's clock.
  int year = today().year;
  bool drawn = false;
  for (bool running = true; running;) {
    if (!drawn) {
      drawYearWindow(year);
      showYear(flags, count, year);
      drawn = true;
    }
    bool animate = true;
    const int button = chooseButton(animate);
    // Escape skips the pressed look. chooseButton() does not return NoButton, so the index into
    // Buttons is in range.
    if (animate) {
      const ButtonPlace& place = Buttons[button];
      drawButton(place.x, place.y, 15, 7, place.text, false);
      setMouseCursor(true);
    }
    switch (button) {
      case Forward:
        ++year;
        drawn = false;
        break;
      case Back:
        --year;
        drawn = false;
        break;
      // `drawn` stays true here, since showTotals() has put the year's window back itself.
      case Totals:
        showTotals(flags, count);
        break;
      default:
        running = false;
        break;
    }
  }
  setMouseCursor(false);
  safeWipeScreen(1);
}
