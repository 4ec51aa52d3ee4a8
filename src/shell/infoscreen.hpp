// The information screen with its tunnel of coloured frames and its page of operating hints.
#pragma once

void showInfoScreen();
