// The account adjustment at start-up: brings every account up to date once a day.
#pragma once

#include <string>

// Runs between the start-up checks and the main menu; may show the first window.
void runAccountAdjustment();

// The next due date of a booking dated `date` with a frequency of 2..5, as stored:
// "d.m.y" without leading zeros, filled up with blanks to nine characters. Empty when the
// booking does not repeat or its date cannot be read.
std::string nextDueDate(const std::string& date, int frequency);
