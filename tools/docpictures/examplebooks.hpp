// The example books of the handbook and the README: a household's current account, savings
// book and cash, with standing orders, a plan and an archive left by an earlier closing, as
// the programs themselves would have written them. The pictures are taken on them, and the
// test of the documents' commands runs those commands on them.
#pragma once

#include <string>

#include "platform/today.hpp"

// What kind of installation to write.
enum class ExampleKind {
  Household,  // the three accounts below
  Empty,      // a fresh installation without accounts
  DosCopy,    // the same books as the DOS program left them in C:\TV, copied over as they are:
              // TV.INI naming C:\TV\, the directory DATEN, KONTO1.DAT and so on
};

// The day the example books were last opened in tv (the accounts brought up to date): a start
// on that day goes straight to the main menu, a later one offers what has become due since.
inline constexpr CalendarDate ExampleDay{23, 12, 2026};

// Writes an installation of `kind` into the absolute directory `dir`, which must not hold one
// yet, and commits it to disk; the current directory stays. With `launched`, tv.ini carries
// the launcher's marker, so that tv itself may start there; without, the installation is as
// tv leaves it on ending.
void writeExampleBooks(const std::string& dir, ExampleKind kind, bool launched);
