// How many columns the text programs may fill: the terminal's own width when they write to
// one, so a table fits the window it is read in.
#pragma once

// The columns of the terminal on standard output; else the positive number in COLUMNS (a
// pipe into less, a script that says how wide); else 80.
int terminalWidth();
