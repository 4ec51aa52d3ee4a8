// The account selection list that comes before every evaluation: the account names in a
// window with four buttons, marked and unmarked by mouse or by keys, and the count of
// accounts they run over.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The list holds 20 rows; accounts above them stay on disk but cannot be chosen.
constexpr int SelectionRows = 20;

// Entry N (1..20) is 1 when account N is marked; entry 0 is unused.
using SelectionFlags = std::array<uint8_t, SelectionRows + 1>;

// The account count of settings record 1. Run with the data directory current; tv.ini
// lives in the installation directory above it.
int readAccountCount();

// Shows the list under `title` for accounts 1..count (at most 20 of them), clears and fills
// flags, and tells in started whether the user left with "   Starten   ". When started, the
// screen has been wiped to blue; otherwise it looks as before the call.
void selectAccounts(const std::string& title, int count, SelectionFlags& flags, bool& started);
