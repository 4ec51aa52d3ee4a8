// The yearly balance report "Bilanzen": one typed year's income and expenses by frequency
// for the marked accounts, as text to the printer, bilanz.txt or the screen.
#pragma once

// Runs with the data directory current; only reads the account files.
void printYearlyBalance();
