#include "shell/mainmenu.hpp"

#include "accounts/overview.hpp"
#include "periodic/closing.hpp"
#include "platform/screen.hpp"
#include "reports/balancescreen.hpp"
#include "reports/bookingsreport.hpp"
#include "reports/yearlyreport.hpp"
#include "shell/infoscreen.hpp"
#include "ui/datecorner.hpp"
#include "ui/menu.hpp"
#include "ui/messagebox.hpp"

namespace {

// The print manager; after a report, too, it returns to the main menu.
void runPrintManager() {
  setMenuItems("Druck - Manager", {"Buchungen", "Bilanzen", "Ende"});
  switch (popupMenu(210, 100, 15, 8, 7, menuItems, true, false)) {
    case 1:
      printBookings();
      break;
    case 2:
      printYearlyBalance();
      break;
    default:
      break;
  }
}

}  // namespace

void runMainMenu() {
  for (;;) {
    showDateCorner(539, 0, 15, 7, 1, false);
    setMenuItems("Talvero", {"Konten", "Bilanz", "Abschlu\xE1", "Drucken", "Info", "Beenden"});
    // Copied before the flag is cleared, so that at most the first menu shown here is revealed;
    // every later round passes false.
    const bool reveal = firstWindowFades;
    firstWindowFades = false;
    const int answer = popupMenu(210, 100, 15, 8, 7, menuItems, true, reveal);
    switch (answer) {
      case 1:
        showAccountOverview(15, 8, 7, 1, "konto.dat", true);
        break;
      case 2:
        showBalances();
        break;
      case 3:
        closeAccounts();
        break;
      case 4:
        runPrintManager();
        break;
      case 5:
        showInfoScreen();
        break;
      case 6:
      case 0: {
        // "Nein" is button 1, which Escape answers too; "Ja" and the right button, which
        // leaves the box without a choice, end the program.
        const int quit = messageBox(200, 160, 15, 8, 7, "Programm beenden", "Nein", "Ja", true, false);
        if (quit == 2 || quit == 0) return;
        break;
      }
      default:
        break;
    }
  }
}
