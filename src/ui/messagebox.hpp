// The message and choice box: a prompt in the title tab of a shadowed panel with one or two
// push buttons; waits until the user picks a button and answers which.
#pragma once

#include <string>

// One button (button2 empty): always 1. Two buttons: 1 or 2 for the button chosen, 0 for
// the right mouse button. The keys are the same with a mouse and without: a button's first
// letter answers it (J "Ja", N "Nein"), Escape the button beginning with N, which changes
// nothing (0 when there is none), Enter the highlighted button, which starts on the first and
// moves with Left, Right and Tab.
// saveBackground restores the area under the box afterwards; reveal switches the picture
// on and fades the colours in, for the first window after start-up.
int messageBox(int x, int y, int textColour, int bodyColour, int tabColour, const std::string& prompt,
               const std::string& button1, const std::string& button2, bool saveBackground, bool reveal);
