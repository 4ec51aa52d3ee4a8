// The information screen with its tunnel of coloured frames, and the page of operating hints.
#pragma once

void showInfoScreen();
void showHintsPage();
