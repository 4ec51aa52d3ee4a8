// The account overview "Konto - Übersicht": the list of accounts, and opening, creating,
// deleting and renaming them.
#pragma once

#include <string>

// Shows the overview until the user leaves it. baseFileName is "konto.dat": account N's
// file is "konto" + N + ".dat".
void showAccountOverview(int textColour, int highlightColour, int panelColour, int listColour,
                         const std::string& baseFileName, bool saveScreen);
