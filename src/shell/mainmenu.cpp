#include "shell/mainmenu.hpp"

#include "platform/screen.hpp"
#include "ui/messagebox.hpp"

void runMainMenu() {
  for (;;) {
    const bool reveal = firstWindowFades;
    firstWindowFades = false;
    // "Nein" is button 1; "Ja" and leaving the box without a choice end the program.
    const int answer = messageBox(200, 160, 15, 8, 7, "Programm beenden", "Nein", "Ja", true, reveal);
    if (answer == 2 || answer == 0) return;
  }
}
